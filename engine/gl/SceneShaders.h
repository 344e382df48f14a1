#pragma once

namespace engine::gl {

// GLSL 3.30 sources of the scene renderer's programs.
struct SceneShaderSource {
  const char* name;
  const char* vertex;
  const char* fragment;
};

// Lit meshes (instanced): sun with shadow map, point lights, sky ambient, reflections, fog.
extern const SceneShaderSource kLitShader;
// Depth only, for the sun's shadow map (instanced).
extern const SceneShaderSource kShadowShader;
// The sky gradient and sun disc behind everything.
extern const SceneShaderSource kSkyShader;
// Unlit coloured triangles in world space (line renderers, flare occlusion points).
extern const SceneShaderSource kColorShader;
// Additive glare sprites in screen space (lens flares).
extern const SceneShaderSource kFlareShader;

}  // namespace engine::gl
