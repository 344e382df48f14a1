/*
 * Turns the sliding points of each tyre into quads kept in a ring, oldest at the head. AddPoint
 * joins a point to its track's previous one and pushes the quad, stamped with the marks' own
 * clock; Simulate advances that clock and drops faded quads from the head.
 */
#include "engine/render/SkidMarks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/EffectsQuality.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

SkidMarks::SkidMarks() {
  RenderRegistry::Current().Add(*this);
}

SkidMarks::~SkidMarks() {
  if (RenderRegistry* registry = RenderRegistry::Find()) registry->Remove(*this);
}

int SkidMarks::capacity() const {
  const int full = std::max(maxSegments, 0);
  return std::min(full,
                  static_cast<int>(std::lround(static_cast<float>(full) * CurrentEffectsScale())));
}

void SkidMarks::AddPoint(int track, Vector3 point, Vector3 normal, Vector3 side, float strength) {
  if (track < 0 || track >= kMaxTracks || capacity() <= 0) return;
  Track& t = tracks_[static_cast<std::size_t>(track)];
  const Vector3 up = point + normal * lift;
  const Vector3 half = side * (0.5F * width);
  strength = std::clamp(strength, 0.0F, 1.0F);
  if (t.active) {
    const float moved = Vector3::Distance(t.point, point);
    // The stored point stays put, so short moves add up: with minLength 0.25, steps of 0.1 m lay a
    // segment on the third.
    if (moved < minLength) return;  // wait until the segment is long enough to see
    if (moved <= maxGap) {
      Push({t.left, t.right, up - half, up + half, t.strength, strength, time_});
    }
  }
  // The new edge becomes the start of the next quad, so neighbouring quads meet without a gap.
  // After too long a jump only this runs, and the mark restarts here.
  t = {point, up - half, up + half, strength, true};
}

void SkidMarks::EndTrack(int track) {
  if (track < 0 || track >= kMaxTracks) return;
  tracks_[static_cast<std::size_t>(track)].active = false;
}

void SkidMarks::Push(const SkidSegment& segment) {
  const auto full = static_cast<std::size_t>(std::max(maxSegments, 0));
  if (ring_.size() != full) {
    // Only a change of maxSegments lands here: the ring starts over at its new size.
    ring_.assign(full, SkidSegment{});
    head_ = 0;
    count_ = 0;
  }
  const int cap = capacity();
  if (cap <= 0) return;
  const int size = static_cast<int>(ring_.size());
  // A loop, since a lower quality level can leave far more than one too many: with 600 held and a
  // cap of 300, 301 go before the new one enters.
  while (count_ >= cap) {  // the oldest go first
    head_ = (head_ + 1) % size;
    --count_;
  }
  ring_[static_cast<std::size_t>((head_ + count_) % size)] = segment;
  ++count_;
}

void SkidMarks::Simulate(float seconds) {
  if (seconds > 0.0F) time_ += seconds;
  const int size = static_cast<int>(ring_.size());
  // The clock never runs backwards, so births rise from the head and the first unfaded segment
  // ends the search.
  while (count_ > 0 && time_ - ring_[static_cast<std::size_t>(head_)].born >= fadeTime) {
    head_ = (head_ + 1) % size;
    --count_;
  }
}

void SkidMarks::Clear() {
  head_ = 0;
  count_ = 0;
  for (Track& t : tracks_)
    t.active = false;
}

const SkidSegment& SkidMarks::Get(int i) const {
  return ring_[static_cast<std::size_t>((head_ + i) % static_cast<int>(ring_.size()))];
}

float SkidMarks::Fade(const SkidSegment& segment) const {
  // Avoids dividing by zero. With fadeTime 20, a segment 5 s old gives 0.75.
  if (fadeTime <= 0.0F) return 0.0F;
  return std::clamp(1.0F - (time_ - segment.born) / fadeTime, 0.0F, 1.0F);
}

void SkidMarks::Update() {
  Simulate(Time::deltaTime());
}

}  // namespace engine
