/*
 * Holds the state and helpers a police driver builds its frame on. Start copies the settings and
 * derives the ray start and squared radius from them, so it must run before the sight checks.
 * StuckTest and ReverseMove form a small state machine over Reverse and ReverseTimer: the first
 * counts the time stuck and switches to reversing, the second counts the reversing and switches
 * back. The remaining methods measure the car against a point or a wanted speed.
 */
#include "game/gameplay/PursuitDriver.h"

#include <algorithm>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "kit/CarController.h"
#include "kit/SteerConfig.h"
#include "kit/VehicleController.h"

namespace game {

void PursuitDriver::Start() {
  kit::AIDriver::Start();
  // The cast gives null both for a plain kit asset and for no asset at all, so either ends in the
  // defaults.
  if (auto pursuit = std::dynamic_pointer_cast<const game::PursuitAIConfig>(settings)) {
    PursuitAIConfig = *pursuit;
  } else {
    PursuitAIConfig = game::PursuitAIConfig{};
  }
  VisibilityAreaIgnoreObstacleSqr =
      PursuitAIConfig.VisibilityAreaIgnoreObstacle * PursuitAIConfig.VisibilityAreaIgnoreObstacle;
  if (const kit::VehicleController* driven = vehicle()) {
    const engine::Vector3 size = driven->bounds().size();
    // Half the longest side plus a margin: a car 4.6 m long starts its ray 2.4 m from the centre.
    StartHitPointDistance = 0.5F * std::max({size.x, size.y, size.z}) + 0.1F;
  }
}

void PursuitDriver::ReverseMove() {
  if (ReverseTimer < ReversingTime()) {
    ReverseTimer += engine::Time::fixedDeltaTime();
    return;
  }
  // Noted as reversing ends, because StuckTest measures its reset window from here.
  LastReverceTime = engine::Time::time();
  ReverseTimer = 0.0F;
  Reverse = false;
}

void PursuitDriver::StuckTest() {
  // One frame of moving or of easing off the throttle starts the count again, so only an unbroken
  // stall adds up.
  if (!(throttle > 0.1F && CurrentSpeed() < 1.0F)) {
    ReverseTimer = 0.0F;
    return;
  }
  if (ReverseTimer < StuckWaitTime()) {
    ReverseTimer += engine::Time::fixedDeltaTime();
    return;
  }
  if (engine::Time::time() - LastReverceTime > ResetWindow()) {
    // Negated once only; ReverseMove leaves the outputs alone, and the timer restarts at 0 to
    // count the reversing.
    steering = -steering;
    throttle = -throttle;
    ReverseTimer = 0.0F;
    Reverse = true;
    return;
  }
  steering = 0.0F;
  throttle = 0.0F;
  if (kit::VehicleController* driven = vehicle()) driven->Reset();
  ReverseTimer = 0.0F;
}

float PursuitDriver::AngleTo(engine::Vector3 point) const {
  engine::Vector3 local = transform().InverseTransformPoint(point);
  // Dropping the height keeps slopes out of the angle: a point 10 m ahead and 10 m to the side is
  // 45 degrees off, however high it lies.
  local.y = 0.0F;
  return engine::Vector3::SignedAngle(engine::Vector3::Forward(), local, engine::Vector3::Up());
}

void PursuitDriver::BackOff(float seconds) {
  InPursuit = false;
  Reverse = false;
  ReverseTimer = 0.0F;
  // A later call replaces the earlier end time, even with a shorter one.
  calmUntil = engine::Time::time() + seconds;
}

bool PursuitDriver::Calm() const {
  return engine::Time::time() < calmUntil;
}

bool PursuitDriver::IsBehind(engine::Vector3 point) const {
  return transform().InverseTransformPoint(point).z < 0.0F;
}

float PursuitDriver::MaxSteerAngle() const {
  if (const kit::CarController* driven = car(); driven != nullptr && driven->steerConfig) {
    return driven->steerConfig->maxSteerAngle;
  }
  return kit::SteerConfig{}.maxSteerAngle;
}

float PursuitDriver::CurrentSpeed() const {
  const kit::VehicleController* driven = vehicle();
  return driven != nullptr ? driven->currentSpeed() : 0.0F;
}

// At 10 m/s a wanted 15 gives 0.5, a wanted 5 gives −0.5, and 20 or more gives full throttle.
float PursuitDriver::ChaseThrottle(float desired) const {
  const kit::VehicleController* driven = vehicle();
  float current = driven != nullptr ? driven->currentSpeed() : 0.0F;
  if (driven != nullptr && driven->rigidbody() != nullptr &&
      engine::Vector3::Dot(driven->rigidbody()->velocity(), transform().forward()) < 0.0F) {
    current = 0.0F;
  }
  if (current <= 0.0F && desired == 0.0F) return 0.0F;
  // x ÷ 0 is infinite, clamped to ±1.
  return engine::Clamp(desired / current - 1.0F, -1.0F, 1.0F);
}

bool PursuitDriver::CastSightRay(engine::Vector3 direction) {
  const engine::Vector3 origin = transform().position() + direction * StartHitPointDistance +
                                 engine::Vector3::Up() * PursuitAIConfig.HitPointHeight;
  // Emptied first so that a miss cannot leave the previous ray's body behind in Hit.
  Hit = engine::RaycastHit{};
  return engine::Physics::Raycast(origin, direction, Hit, PursuitAIConfig.VisibilityArea,
                                  PursuitAIConfig.ObstacleHitMask);
}

}  // namespace game
