/*
 * Drives a police car by setting steering, throttle and handbrake once per frame. Update first
 * finds a target, then lets one state decide the outputs: reversing, halting beside the target, or
 * ForwardMove. UpdateHit and TrackTarget run after the move, so a target noticed by distance or
 * sight ray is first chased in the next frame, while one seen in the view cone is chased at once.
 * The trail in track is filled by TrackTarget and used up from the front by ForwardMove.
 */
#include "game/gameplay/PursuitAIControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/gameplay/TargetManager.h"
#include "kit/VehicleController.h"

namespace game {

void PursuitAIControl::Start() {
  // The cone looks out of this car; its angle and range stay as the scene set them.
  aifov.reference = engine::Ref<engine::Transform>(transform());
  PursuitDriver::Start();
}

float PursuitAIControl::DistanceToTarget() const {
  const kit::VehicleController* target = TargetRB.Get();
  // Infinity keeps a car without a target from ever passing the halt test.
  if (target == nullptr) return engine::kInfinity;
  return engine::Vector3::Distance(transform().position(), target->transform().position());
}

void PursuitAIControl::Update() {
  // Without a target nothing else runs; the manager is asked again each frame until it has one.
  if (!TargetRB) {
    const TargetManager* manager = TargetManager::instance();
    TargetRB = manager != nullptr ? manager->target : engine::Ref<kit::VehicleController>{};
    if (TargetRB) steering = SteerLogic(0.0F);
    return;
  }
  const engine::Transform& target = TargetRB->transform();
  if (!InPursuit && !Calm() && aifov.TargetOnFov(target)) {
    engine::Log::Info("target in fov");
    InPursuit = true;
  }
  engine::Log::Info(std::string("Target On Fov: ") +
                    (aifov.TargetOnFov(target) ? "True" : "False"));
  // Reversing comes before the halt and the chase, which would overwrite the negated outputs
  // StuckTest left for it.
  if (Reverse) {
    ReverseMove();
    return;
  }
  if (DistanceToTarget() <= kHaltDistance) {
    desiredSpeed = 0.0F;
    steering = 0.0F;
    throttle = 0.0F;
    handbrake = true;
    return;
  }
  ForwardMove();
  UpdateHit();
  TrackTarget();
}

void PursuitAIControl::ForwardMove() {
  if (!InPursuit || !TargetRB) {
    steering = 0.0F;
    throttle = 0.0F;
    handbrake = true;
    return;
  }
  handbrake = false;
  TargetPoint = TargetRB->transform().position();
  const float distance = DistanceToTarget();
  // One crumb alone does not lead: from 40 m on at least two are needed, otherwise the car aims
  // straight at the target.
  if (distance >= kTrackStep && track.size() >= 2) {
    TargetPoint = track.front().pos;
    // The first breadcrumb carries the speed the target had when noticed, often 0: aiming at
    // a standstill 40 m short of the target would end the chase for good.
    desiredSpeed = std::max(track.front().speed, MinSpeed());
  }
  // At most one crumb is dropped per frame, once the aimed point is within 10 m. This also happens
  // when that point is the target itself, so the trail shrinks as the car closes in.
  if (engine::Vector3::Distance(transform().position(), TargetPoint) < kFeelerLength &&
      !track.empty()) {
    track.erase(track.begin());
  }
  if (IsBehind(TargetPoint)) desiredSpeed = MinSpeed();
  const float angle = AngleTo(TargetPoint);
  throttle = ChaseThrottle(desiredSpeed);
  steering = SteerLogic(angle);
  // Must follow the two outputs above, because it judges the throttle and may negate or clear
  // both.
  StuckTest();
}

// Adds the feelers' push to the angle as a share of the steering lock, then clamps. A hit on the
// right at 8 m gives −5 × (10 − 8) ÷ 10 = −1, full lock away from it unless the angle term pulls
// back; equal hits on both sides cancel out.
float PursuitAIControl::SteerLogic(float angleToTargetPoint) const {
  float avoidance = 0.0F;
  if (DistanceToTarget() > kFeelerLength) {
    const engine::Transform& self = transform();
    const engine::Vector3 origin = self.position() + engine::Vector3::Up() * 0.5F;
    engine::RaycastHit hit;
    // Half a unit sideways per unit forward points each feeler about 27 degrees off the nose.
    if (engine::Physics::Raycast(origin, self.forward() + self.right() * 0.5F, hit, kFeelerLength,
                                 obstacles)) {
      avoidance -= force * (kFeelerLength - hit.distance) / kFeelerLength;
    }
    if (engine::Physics::Raycast(origin, self.forward() - self.right() * 0.5F, hit, kFeelerLength,
                                 obstacles)) {
      avoidance += force * (kFeelerLength - hit.distance) / kFeelerLength;
    }
  }
  return engine::Clamp(avoidance + angleToTargetPoint / MaxSteerAngle() * SteerMultiplier(), -1.0F,
                       1.0F);
}

void PursuitAIControl::UpdateHit() {
  if (InPursuit || !TargetRB || Calm()) return;
  const engine::Vector3 position = transform().position();
  const engine::Vector3 toTarget = TargetRB->transform().position() - position;
  // Compared squared, which saves a square root; obstacles play no part at this range.
  if (toTarget.sqrMagnitude() <= VisibilityAreaIgnoreObstacleSqr) {
    InPursuit = true;
    return;
  }
  const float now = engine::Time::time();
  if (now - LastHitTime < HitDellayTime()) return;
  LastHitTime = now;
  const engine::Vector3 direction = toTarget.normalized();
  // Cast before the facing test below, so a target behind the car still refreshes Hit and uses up
  // the waiting time.
  const bool hit = CastSightRay(direction);
  if (engine::Vector3::Dot(direction, transform().forward()) <= 0.0F) return;
  // The ray must strike the target's own body first; a wall or another car in between leaves the
  // driver unaware.
  InPursuit = hit && Hit.rigidbody != nullptr && Hit.rigidbody == TargetRB->rigidbody();
}

void PursuitAIControl::BackOff(float seconds) {
  PursuitDriver::BackOff(seconds);
  track.clear();
  timer = 2.5F;
}

void PursuitAIControl::TrackTarget() {
  if (!InPursuit || !TargetRB) return;
  const kit::VehicleController& target = *TargetRB;
  if (track.empty()) {
    // The first crumb is laid at once with the target's plain speed; the later ones wait for the
    // timer.
    track.push_back(Track{target.transform().position(), target.currentSpeed()});
    return;
  }
  if (timer > 0.0F) {
    timer -= engine::Time::deltaTime();
    return;
  }
  engine::RaycastHit hit;
  const engine::Vector3 above = target.transform().position() + engine::Vector3::Up() * 2.0F;
  // Only the player layer is tested, so the ray down from 2 m above passes through everything else
  // and the crumb lies on the player's car.
  if (!engine::Physics::Raycast(above, engine::Vector3::Down(), hit, 10.0F,
                                1 << TargetManager::kPlayerLayer)) {
    return;  // tried again next frame
  }
  // Half as fast again as the target, so the chaser gains on it: 20 m/s is stored as 30.
  track.push_back(Track{hit.point, 1.5F * target.currentSpeed()});
  // A full trail gives up the crumb just added, keeping the older ones the car has yet to reach.
  if (track.size() > static_cast<std::size_t>(kMaxTrack)) track.pop_back();
  timer = 2.5F;
}

}  // namespace game
