#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

namespace engine::gl {

// Draws the render model of engine/render with OpenGL 3.3: lit meshes with per-object
// materials, the sun's shadow map, point and spot lights, skinned meshes with shape weights,
// line renderers, the sky and lens flares. Meshes that share a mesh, sub-mesh and texture are
// drawn as one instanced batch whatever their colours, so a city of thousands of props costs a
// handful of draw calls. See docs/architecture.md ("Renderer"). Needs the GL context current.
class SceneRenderer {
 public:
  struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    double cpuMilliseconds = 0.0;  // wall time spent in Render, GL calls included
    int instances = 0;             // mesh instances drawn (main passes)
    int cameras = 0;
    int lights = 0;                 // point and spot lights shading the last camera drawn
    int shadowCacheTriangles = 0;   // drawn into the next cached static shadow map
    bool shadowCacheWhole = false;  // ... all that was left of it, as the shown one could not
                                    // serve this frame
  };

  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles every shader now (never mid-frame). False, with one clear sentence in `error`
  // that is also logged as an error, when a shader fails or GL objects cannot be made.
  bool Initialize(std::string& error);
  bool initialized() const;

  // Every active, enabled camera of RenderRegistry::Current() without a target texture, in
  // increasing depth, into `framebuffer` (width × height pixels). Honours clear flags (a solid
  // colour with alpha 0 keeps the background transparent), the quality level
  // (engine::Platform::qualityLevel(), 0..5), the global keywords "GLOBALREFLECTION_ON" and
  // "DISABLEBAKE_ON", and draws bodies moved by physics between their last two fixed steps.
  void Render(unsigned framebuffer, int width, int height);
  // One camera, whatever its depth, tag or target texture (captures).
  void RenderCamera(Camera& camera, unsigned framebuffer, int width, int height);

  const RenderStats& stats() const;

  // The static city's shadow drawn once and kept while the sun and the view stay put (on by
  // default); off, every frame draws every caster, as benchmarks compare.
  void SetShadowCache(bool on);
  bool shadowCache() const;
  // Times the cached static shadow has been begun (drawn in one frame, or spread).
  int shadowCacheRenders() const;
  // What a frame draws into the next cached map while the shown one serves: static casters'
  // triangles plus their fill counted as triangles, more when the map would take over
  // `mostFrames` frames; 0 draws the whole map in the frame it is begun.
  static constexpr int kShadowCacheBudget = 20000;
  static constexpr int kShadowCacheFrames = 12;
  void SetShadowCacheBudget(int triangles, int mostFrames = kShadowCacheFrames);
  // A next cached map is being drawn, a share a frame.
  bool shadowCacheDrawing() const;
  // Tests: the depths of the cached map frames copy from (empty before the first).
  std::vector<std::uint32_t> ReadShadowCacheForTests() const;

  // Tests: the source Initialize compiles for program `name` ("Lit", "Sky", ...).
  void OverrideShaderForTests(std::string name, std::string vertexSource,
                              std::string fragmentSource);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::gl
