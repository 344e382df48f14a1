#pragma once

#include "engine/core/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "game/gameplay/PursuitAIConfig.h"
#include "kit/AIDriver.h"

namespace game {

// What the two police drivers share: the pursuit settings and the noticing state, the start-up
// that reads them, backing out of a stuck spot and the reset when that does not help.
class PursuitDriver : public kit::AIDriver {
 public:
  game::PursuitAIConfig PursuitAIConfig;         // from the settings asset at start, else defaults
  engine::Vector3 TargetPoint;                   // world, where the car heads this frame
  float VisibilityAreaIgnoreObstacleSqr = 0.0F;  // m²
  bool Reverse = false;                          // backing out of a stuck spot
  float ReverseTimer = 0.0F;                     // s counted while stuck, then while reversing
  float LastReverceTime = 0.0F;                  // game time the last reversing ended, s
  float LastHitTime = 0.0F;                      // game time of the last line-of-sight ray, s
  float StartHitPointDistance = 0.0F;            // m ahead of the centre the ray starts
  // The last line-of-sight ray; its pointers are only good while what it hit lives.
  engine::RaycastHit Hit;
  bool InPursuit = false;
  float calmUntil = 0.0F;  // game time, s, before which the driver notices nothing

  // The chase is over (the player was arrested or got away): stop pursuing and notice nothing
  // for `seconds`.
  virtual void BackOff(float seconds);
  // Whether the driver is still backing off.
  bool Calm() const;

  int ObstacleHitMask() const { return PursuitAIConfig.ObstacleHitMask; }
  float HitPointHeight() const { return PursuitAIConfig.HitPointHeight; }
  float VisibilityArea() const { return PursuitAIConfig.VisibilityArea; }
  float VisibilityAreaIgnoreObstacle() const {
    return PursuitAIConfig.VisibilityAreaIgnoreObstacle;
  }
  float HitDellayTime() const { return PursuitAIConfig.HitDellayTime; }

  // Holds the negated outputs for the reversing time, counted in fixed steps once per frame.
  void ReverseMove();

 protected:
  // The base start-up, then the settings, the squared notice radius and the ray start.
  void Start() override;

  // After the chase outputs are set: a car pushing (throttle above 0.1) below 1 m/s waits the
  // stuck time, then backs out steering the other way, or is reset when it was stuck again
  // within the reset window of the last reversing.
  void StuckTest();
  // Signed angle in degrees about the up axis from the car's forward to `point`, flattened
  // into the car's own frame.
  float AngleTo(engine::Vector3 point) const;
  // Whether `point` lies behind the car (negative forward coordinate in its frame).
  bool IsBehind(engine::Vector3 point) const;
  // The steering lock of the driven car, degrees.
  float MaxSteerAngle() const;
  // The speed of the driven car, m/s (0 without one).
  float CurrentSpeed() const;
  // clamp(desired ÷ speed − 1, −1, 1) for the driven car. A standing car gets full throttle
  // when it wants to move and none when it does not (0 ÷ 0 would give the car a NaN). A car
  // still rolling backwards counts as standing: in reverse gear a negative throttle drives,
  // so braking by the speed's size alone would send it off backwards for good.
  float ChaseThrottle(float desired) const;
  // The line-of-sight ray towards `targetPosition` along `direction` (unit), kept in Hit.
  bool CastSightRay(engine::Vector3 direction);
};

}  // namespace game
