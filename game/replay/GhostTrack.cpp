/*
 * Collects poses while the score is above zero and keeps the best finished run for looped
 * playback. The fall to zero in Sample closes a run, and only then can it become the best, so
 * PoseAt never sees one in progress.
 */
#include "game/replay/GhostTrack.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace game {

void GhostTrack::Sample(float time, engine::Vector3 position, engine::Quaternion rotation,
                        float score) {
  if (score > 0.0F) {
    if (!inRun_) {
      inRun_ = true;
      current_.clear();
    }
    if (current_.size() < kMaxSamples) current_.push_back({time, position, rotation});
    // Still updated once the sample limit is reached, so a long run is judged by its full score.
    currentScore_ = score;
    return;
  }
  if (!inRun_) return;
  inRun_ = false;
  // Playback needs two poses to span any time. An equal score leaves the older run in place.
  if (current_.size() >= 2 && currentScore_ > bestScore_) {
    best_.swap(current_);
    bestScore_ = currentScore_;
    ++bestVersion_;
  }
  current_.clear();
  currentScore_ = 0.0F;
}

float GhostTrack::bestDuration() const {
  return best_.size() < 2 ? 0.0F : best_.back().time - best_.front().time;
}

GhostPose GhostTrack::PoseAt(float seconds) const {
  const float duration = bestDuration();
  if (duration <= 0.0F) return best_.front();
  // For a run of 12 s, 30 s lands at 6 s and -1 s at 11 s.
  float into = std::fmod(seconds, duration);
  if (into < 0.0F) into += duration;
  const float at = best_.front().time + into;
  // The first pose later than `at`; the one before it is at or before.
  auto next = std::upper_bound(best_.begin(), best_.end(), at,
                               [](float t, const GhostPose& pose) { return t < pose.time; });
  if (next == best_.end()) return best_.back();
  const GhostPose& b = *next;
  const GhostPose& a = *std::prev(next);
  const float span = b.time - a.time;
  // With poses at 10.00 and 10.04 s, a time of 10.01 gives 0.25.
  const float k = span > 0.0F ? (at - a.time) / span : 0.0F;
  return {at, engine::Vector3::Lerp(a.position, b.position, k),
          engine::Quaternion::Slerp(a.rotation, b.rotation, k)};
}

}  // namespace game
