#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "game/gameplay/AIFov.h"
#include "game/gameplay/PursuitDriver.h"
#include "game/gameplay/Track.h"

namespace kit {
class VehicleController;
}

namespace game {

// The police driver: notices the player's car (close by, in its view cone, or in line of
// sight), then chases it along breadcrumbs of its path, feels its way past obstacles, halts
// beside it and backs out or resets when stuck. Once noticed, the car is chased for good.
class PursuitAIControl : public PursuitDriver {
 public:
  static constexpr int kMaxTrack = 25;           // breadcrumbs kept
  static constexpr float kHaltDistance = 7.0F;   // m, halts this close to the target
  static constexpr float kTrackStep = 40.0F;     // m, from here on the breadcrumbs lead
  static constexpr float kFeelerLength = 10.0F;  // m, also the target distance they need

  AIFov aifov;                                   // view cone; angle and range from the scene
  engine::Ref<kit::VehicleController> TargetRB;  // the car chased (the target manager's)
  std::vector<Track> track;                      // breadcrumbs, oldest first
  int obstacles = 0;                             // layers the feeler rays hit
  float desiredSpeed = 1.0F;                     // m/s the chase aims at
  float timer = 2.5F;                            // s until the next breadcrumb may be recorded
  float force = 5.0F;                            // strength of the feelers in the steering

  // Steering in −1 … 1 towards a point `angleToTargetPoint` degrees off forward, pushed away
  // from what the two feelers touch while the target is farther than the feelers reach.
  float SteerLogic(float angleToTargetPoint) const;
  void ForwardMove();
  void UpdateHit();
  void TrackTarget();
  // Also forgets the trail: a new chase starts from where the player is then.
  void BackOff(float seconds) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  float DistanceToTarget() const;
};

}  // namespace game
