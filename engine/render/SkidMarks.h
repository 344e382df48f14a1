#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// One quad of a mark, from the track's previous point to its next, in world space.
struct SkidSegment {
  Vector3 startLeft;           // m
  Vector3 startRight;          // m
  Vector3 endLeft;             // m
  Vector3 endRight;            // m
  float startStrength = 1.0F;  // 0..1, how hard the tyre slid there
  float endStrength = 1.0F;
  float born = 0.0F;  // s of the marks' own clock
};

// Ribbons of rubber laid where sliding tyres touch the road, one track per tyre. Segments sit
// in one ring of `maxSegments` (made on the first one): a full ring drops its oldest, and a
// segment fades out over `fadeTime`, so the oldest always go first. The quality level scales
// the ring in use (none at level 0). Drawn by the desktop renderer in one call.
class SkidMarks : public Component {
 public:
  static constexpr int kMaxTracks = 8;

  SkidMarks();
  ~SkidMarks() override;

  int maxSegments = 600;    // at full quality
  float width = 0.22F;      // m across a track
  float fadeTime = 20.0F;   // s from laid to gone
  float minLength = 0.25F;  // m a tyre moves before a segment is laid
  float maxGap = 2.0F;      // m; a longer jump starts the track afresh (a reset, a jump)
  float lift = 0.02F;       // m above the road, so the mark does not fight it for depth
  Color color{0.04F, 0.04F, 0.04F, 0.75F};

  // The tyre of `track` (0..kMaxTracks-1, others ignored) slides at `point` on a road whose
  // normal is `normal`; `side` is the tyre's axle direction on the road; `strength` 0..1.
  void AddPoint(int track, Vector3 point, Vector3 normal, Vector3 side, float strength);
  // The tyre has stopped sliding: its next point starts a new mark.
  void EndTrack(int track);
  // Ages the marks by `seconds`; faded ones leave the ring.
  void Simulate(float seconds);
  void Clear();

  // Ring in use at the current quality level.
  int capacity() const;
  int count() const { return count_; }
  // The i-th oldest segment, 0..count-1.
  const SkidSegment& Get(int i) const;
  // 0..1 of `color.a` a segment's end keeps at the marks' current time.
  float Fade(const SkidSegment& segment) const;

  void Update() override;

 private:
  struct Track {
    Vector3 point;
    Vector3 left;
    Vector3 right;
    float strength = 0.0F;
    bool active = false;
  };
  void Push(const SkidSegment& segment);

  std::vector<SkidSegment> ring_;
  int head_ = 0;
  int count_ = 0;
  float time_ = 0.0F;  // s
  std::array<Track, kMaxTracks> tracks_{};
};

}  // namespace engine
