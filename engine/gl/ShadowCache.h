#pragma once

#include <cstdint>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/gl/Matrix4.h"

namespace engine::gl {

// The static city's shadow, drawn once into a map twice the width of the one a frame needs and
// kept while the sun stands still and the view stays inside it. Each frame's map is copied out
// of it texel for texel (same texel size, same depth range, the same light orientation; its
// radius rounded up to an eighth of an octave, so a zooming camera does not redraw it), and
// only what moves is drawn on top, so a parked or slowly driving view pays for the cars'
// shadows, not for the blocks'. The plan is plain arithmetic (no GL); the GL side (a depth
// target and the copy) lives in the same class so SceneRenderer's shadow pass stays short.
class ShadowCache {
 public:
  // The sun may turn this far (degrees) before the cached map is drawn again: a sun that moves
  // through the day re-renders a few times a minute, and a shadow that lags by less than this
  // is out by centimetres at a building's foot.
  static constexpr float kSunTurnDegrees = 0.5F;
  // The cached map is this many times the frame map's width, up to kMaxSize texels (beyond it
  // its texels grow instead).
  static constexpr int kMargin = 2;
  static constexpr int kMaxSize = 4096;
  // The map's radius is rounded up to steps of this many per octave.
  static constexpr float kRadiusSteps = 8.0F;

  // What a frame asks for: the sun's rotation, the centre and radius of the sphere round the
  // view that its shadows must cover, the frame map's resolution, and what else the cached
  // casters depend on (static set, layers drawn).
  struct Request {
    Quaternion sun;
    Vector3 centre;
    float radius = 0.0F;
    int resolution = 0;
    float behind = 0.0F;  // casters this far past the map towards the sun still count
    std::uint64_t key = 0;
  };

  // This frame's shadow map, in the cached map's frame and depth range, and where it lies in
  // the cached map.
  struct Plan {
    bool render = false;  // the cached map must be drawn (again) before it is copied
    Quaternion sun;       // the orientation both maps use: the sun's when the cache was drawn
    Matrix4 cacheViewProjection;
    Matrix4 frameViewProjection;
    float texel = 0.0F;  // world metres per texel of both maps
    int cacheSize = 0;
    int frameSize = 0;
    int offsetX = 0;  // the frame map's first texel in the cached map
    int offsetY = 0;
  };

  ShadowCache() = default;
  ~ShadowCache();
  ShadowCache(const ShadowCache&) = delete;
  ShadowCache& operator=(const ShadowCache&) = delete;

  // Keeps the cached map when the request fits it, else moves it (and marks it to render).
  Plan Fit(const Request& request);
  // The cached casters changed in a way the key does not tell (one switched off or on): the
  // next Fit renders the same area again.
  void Invalidate() { valid_ = false; }
  // Times Fit asked for the cached map to be drawn.
  int renders() const { return renders_; }

  // GL (the context current). The cached depth target, `size` texels square, bound for drawing.
  void BindForRender(int size);
  // Copies the plan's square of the cached map into `target` (a depth texture of the plan's
  // frame size).
  void CopyInto(const Plan& plan, unsigned targetFramebuffer, unsigned targetTexture) const;

 private:
  bool valid_ = false;
  Quaternion sun_;
  Vector3 centre_;            // in the sun's frame (x, y across, z along it), on the texel grid
  float radius_ = 0.0F;       // half the cached map's width, metres
  float frameRadius_ = 0.0F;  // half the frame map's width, metres
  float texel_ = 0.0F;
  int size_ = 0;
  int frameSize_ = 0;
  float behind_ = 0.0F;
  std::uint64_t key_ = 0;
  int renders_ = 0;

  unsigned framebuffer_ = 0;
  unsigned texture_ = 0;
  int textureSize_ = 0;
};

}  // namespace engine::gl
