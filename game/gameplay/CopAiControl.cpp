/*
 * Drives a police car after a target body, choosing each frame between backing up and chasing.
 * ForwardMove turns the target's position and velocity into throttle, steering and handbrake;
 * UpdateHit then decides from distance and a sight ray whether the chase goes on. Its verdict,
 * InPursuit, takes effect in the next frame's ForwardMove.
 */
#include "game/gameplay/CopAiControl.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void CopAiControl::Update() {
  if (!TargetRB) return;  // outputs stay as they are until the scene gives a target
  if (Reverse) {
    ReverseMove();
    return;
  }
  ForwardMove();
  UpdateHit();
}

void CopAiControl::ForwardMove() {
  if (!InPursuit || !TargetRB) {
    steering = 0.0F;
    throttle = 0.0F;
    handbrake = true;
    return;
  }
  handbrake = false;
  const engine::Vector3 position = TargetRB->transform().position();
  const engine::Vector3 velocity = TargetRB->velocity();
  TargetPoint = position + velocity * TargetPointOffset() + velocity * TargetPointSpeedFactor();
  TurnPredictionPoint =
      position + velocity * TurnPredictionOffset() + velocity * TurnPredictionSpeedFactor();
  const float turn = std::fabs(AngleTo(TurnPredictionPoint));
  const float k = engine::Clamp(std::fabs(1.0F - turn / LookAngleSpeedFactor()), 0.0F, 1.0F);
  float speed = engine::Clamp(MinSpeed() + k * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
  if (IsBehind(TargetPoint)) speed = MinSpeed();
  throttle = ChaseThrottle(speed);
  // The angle becomes a share of full lock: with a multiplier of 1, half of MaxSteerAngle gives
  // 0.5.
  steering = engine::Clamp(AngleTo(TargetPoint) / MaxSteerAngle() * SteerMultiplier(), -1.0F, 1.0F);
  StuckTest();
}

void CopAiControl::UpdateHit() {
  if (!TargetRB || Calm()) return;
  const engine::Vector3 toTarget = TargetRB->transform().position() - transform().position();
  if (toTarget.sqrMagnitude() <= VisibilityAreaIgnoreObstacleSqr) {
    InPursuit = true;
    return;
  }
  const engine::Vector3 direction = toTarget.normalized();
  const bool hit = CastSightRay(direction);
  const bool behind = engine::Vector3::Dot(direction, transform().forward()) <= 0.0F;
  // A target behind cannot start a pursuit, but one already running goes on to the ray result, so
  // overtaking the target does not by itself end it.
  if (!InPursuit && behind) return;
  InPursuit = hit && Hit.rigidbody == TargetRB.Get();
}

}  // namespace game
