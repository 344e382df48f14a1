#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/gl/Matrix4.h"

namespace engine::gl {

// The static city's shadow, drawn into a map twice the width of the one a frame needs and kept
// while the sun stands still and the view stays inside it. Each frame's map is copied out of
// it texel for texel (same texel size, same depth range, the same light orientation; its
// radius rounded up to an eighth of an octave, so a zooming camera does not redraw it), and
// only what moves is drawn on top, so a parked or slowly driving view pays for the cars'
// shadows, not for the blocks'.
//
// There are two such maps: the one frames copy from, and the next one, drawn a share at a time
// over several frames while the first is still shown, and swapped in when complete. The next
// one is begun before it is needed: when the view has used half the room to the shown map's
// edge (centred a little ahead, where the view is heading), when the sun has turned past the
// threshold, or when the view's radius has stepped. Only when the shown map cannot serve the
// frame at all (the first frame, a jump across the city, a quality or static-set change, a
// caster switched off or on) is the rest of the next map drawn in that one frame.
//
// The plan is plain arithmetic (no GL); the GL side (two depth targets and the copy) lives in
// the same class so SceneRenderer's shadow pass stays short.
class ShadowCache {
 public:
  // The sun may turn this far (degrees) before the next map is begun: a sun that moves through
  // the day re-renders a few times a minute, and a shadow that lags by this is out by
  // centimetres at a building's foot.
  static constexpr float kSunTurnDegrees = 0.5F;
  // Past this turn the shown map is too far out to show while the next one is drawn (a clock
  // set forward), so it is drawn at once.
  static constexpr float kSunJumpDegrees = 3.0F;
  // The cached map is this many times the frame map's width, up to kMaxSize texels (beyond it
  // its texels grow instead).
  static constexpr int kMargin = 2;
  static constexpr int kMaxSize = 4096;
  // The map's radius is rounded up to steps of this many per octave.
  static constexpr float kRadiusSteps = 8.0F;
  // The next map is begun once the view has used this share of the room to the shown map's
  // edge: at 30 m/s and 20 fps the other half lasts longer than the spread re-render.
  static constexpr float kEarlyStart = 0.5F;
  // The next map is centred where the view will be this many frames on at its last frame's
  // pace (at most kMaxLead of the room ahead), so it is not near its own edge on arrival.
  static constexpr float kLeadFrames = 16.0F;
  static constexpr float kMaxLead = 0.4F;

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

  struct Plan {
    // The map this frame's map is copied from, and where the frame's map lies in it.
    Quaternion sun;  // the orientation both use: the sun's when that map was begun
    Matrix4 cacheViewProjection;
    Matrix4 frameViewProjection;
    float texel = 0.0F;  // world metres per texel of both maps
    int cacheSize = 0;
    int frameSize = 0;
    int offsetX = 0;  // the frame map's first texel in the cached map
    int offsetY = 0;
    bool fromNext = false;  // the frame copies from the next map, completed in this frame

    // The next map: drawn into this frame (a share of its casters, or all that is left when
    // `finish`), begun this frame (clear it and take its casters), or just swapped in.
    bool render = false;
    bool begin = false;
    bool finish = false;
    bool promoted = false;
    Matrix4 drawViewProjection;
    int drawSize = 0;
    float drawTexel = 0.0F;  // world metres per texel of the next map
  };

  ShadowCache() = default;
  ~ShadowCache();
  ShadowCache(const ShadowCache&) = delete;
  ShadowCache& operator=(const ShadowCache&) = delete;

  // This frame's plan: swaps in the next map if it was completed, keeps the shown map while
  // the request fits it, begins the next one early, and asks for the next one to be finished
  // now only when the shown one cannot serve.
  Plan Fit(const Request& request);
  // The last of the next map's casters has been drawn: it is swapped in at the next Fit.
  void NextDrawn() { nextDrawn_ = true; }
  // The cached casters changed in a way the key does not tell (one switched off or on): both
  // maps are dropped and the next Fit draws the map in one frame.
  void Invalidate();
  // Times a map was begun (drawn in one frame or spread).
  int renders() const { return renders_; }
  // A next map is being drawn.
  bool drawing() const { return drawing_; }

  // GL (the context current). The next map's depth target, `size` texels square, bound for
  // drawing.
  void BindNext(int size);
  // Copies the plan's square of its map into `target` (a depth texture of the plan's frame
  // size).
  void CopyInto(const Plan& plan, unsigned targetFramebuffer, unsigned targetTexture) const;
  // Tests: the depths of the map the coming frames copy from, row by row from the bottom
  // (empty before the first).
  std::vector<std::uint32_t> ReadShown() const;

 private:
  struct Map {
    bool valid = false;
    Quaternion sun;
    Vector3 centre;            // in the sun's frame (x, y across, z along it), on the texel grid
    float radius = 0.0F;       // half the map's width, metres
    float frameRadius = 0.0F;  // half the frame map's width, metres
    float texel = 0.0F;
    int size = 0;
    int frameSize = 0;
    float behind = 0.0F;
    std::uint64_t key = 0;
    unsigned framebuffer = 0;
    unsigned texture = 0;
    int textureSize = 0;
  };
  // How a request lies in a map.
  struct Fitting {
    bool fits = false;         // the frame's map lies inside it and it is near enough in time
    bool comfortable = false;  // ... and no next map is needed yet
    int offsetX = 0;
    int offsetY = 0;
  };

  Fitting Check(const Map& map, const Request& request, int size) const;
  void Begin(Map& map, const Request& request, int size, Vector3 lead);
  void PlanFrame(const Map& map, const Fitting& fitting, Plan& plan) const;
  Map& shown() { return maps_[shown_]; }
  Map& next() { return maps_[1 - shown_]; }

  Map maps_[2];
  int shown_ = 0;
  bool drawing_ = false;    // the next map is begun and not yet swapped in
  bool nextDrawn_ = false;  // ... and all its casters are drawn
  bool haveLast_ = false;
  Vector3 lastCentre_;  // the last request's centre, for the view's pace
  int renders_ = 0;
};

}  // namespace engine::gl
