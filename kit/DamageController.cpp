/*
 * Turns the speed of a hit into damage that adds up to a cap, then spreads its effects. The
 * callback runs first and for every collision, before the speed test that ends light hits early.
 * The stored damage persists between hits until a repair clears it, bends back the wheels and
 * hides the damage object.
 */
#include "kit/DamageController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "kit/CarController.h"
#include "kit/Wheel.h"

namespace kit {

void DamageController::OnCollisionEnter(const engine::Collision& collision) {
  if (collisionCallback) collisionCallback(collision);
  const float impact = collision.relativeVelocity.magnitude() - minImpactSpeed;
  if (impact <= 0.0F) return;
  damage_ = std::min(damage_ + impact * damagePerSpeed, maxDamage);
  // Uses this hit's own damage, not the capped total, so wheels still bend once damage is full.
  // With the defaults, 15 m/s gives 11 × 2 / 100 × 4 = 0.88.
  BendWheels(collision, impact * damagePerSpeed / std::max(maxDamage, 1.0F) * 4.0F);
  if (engineDamaged()) ShowEngineDamage(true);
}

void DamageController::BendWheels(const engine::Collision& collision, float share) {
  if (collision.contacts.empty()) return;
  const engine::Vector3 point = collision.contacts.front().point;
  for (Wheel* wheel : gameObject().GetComponentsInChildren<Wheel>(true)) {
    if (engine::Vector3::Distance(wheel->transform().position(), point) <= wheelDamageRadius) {
      wheel->AddVisualDamage(share);
    }
  }
}

void DamageController::ShowEngineDamage(bool show) {
  const CarController* car = GetComponent<CarController>();
  if (car == nullptr) return;
  if (engine::GameObject* smoke = car->engineDamage.Get()) smoke->SetActive(show);
}

void DamageController::Repair() {
  damage_ = 0.0F;
  for (Wheel* wheel : gameObject().GetComponentsInChildren<Wheel>(true)) {
    wheel->RepairVisualDamage();
  }
  ShowEngineDamage(false);
}

}  // namespace kit
