#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace game {

// One pose of the player's car in a score run, at game time.
struct GhostPose {
  float time = 0.0F;  // s of game time
  engine::Vector3 position;
  engine::Quaternion rotation;
};

// The poses of the current score run and of the best run of this drive. Fed once a frame with
// the car's pose and the run's score: a run starts when the score leaves 0 and ends when it
// falls back to 0 (banked, crashed or lost); it replaces the best only when it scored more.
class GhostTrack {
 public:
  static constexpr std::size_t kMaxSamples = 15000;  // five minutes at 50 Hz; later poses dropped

  void Sample(float time, engine::Vector3 position, engine::Quaternion rotation, float score);

  bool hasBest() const { return best_.size() >= 2; }
  float bestScore() const { return bestScore_; }
  const std::vector<GhostPose>& best() const { return best_; }
  // s from the best run's first pose to its last.
  float bestDuration() const;
  // Goes up each time a better run takes the best's place, so a viewer restarts it.
  int bestVersion() const { return bestVersion_; }
  // Poses kept of the run going on now (empty between runs).
  std::size_t currentSamples() const { return current_.size(); }

  // The best run's pose `seconds` after its start, looping; between two poses position and
  // rotation are blended. Needs hasBest().
  GhostPose PoseAt(float seconds) const;

 private:
  std::vector<GhostPose> current_;
  float currentScore_ = 0.0F;  // the run's score as last seen
  bool inRun_ = false;
  std::vector<GhostPose> best_;
  float bestScore_ = 0.0F;
  int bestVersion_ = 0;
};

}  // namespace game
