#pragma once

namespace engine::gl {

// What one quality level (engine::Platform::qualityLevel(), 0..5) buys.
struct RenderQuality {
  int shadowResolution = 0;          // texels a side of the sun's shadow map; 0 = no shadows
  float shadowDistance = 0.0F;       // m from the camera that shadows reach
  int msaaSamples = 0;               // 0 = no anti-aliasing
  float drawDistance = 0.0F;         // m; farther objects are not drawn (the camera's far plane
                                     // still applies when nearer)
  int pointLights = 0;               // most point and spot lights shading a frame (nearest first)
  int shadowTaps = 1;                // shadow map samples a pixel: 1 or 4 (softer edges)
  bool pointLightsPerPixel = false;  // else at the vertices (level 1): cheaper, but a big
                                     // quad far from every light stays dark
  bool pointLightSpecular = false;   // highlights of point and spot lights (per pixel only)

  static constexpr int kLevels = 6;
  // The settings of `level`, clamped to 0..5.
  static RenderQuality ForLevel(int level);
};

}  // namespace engine::gl
