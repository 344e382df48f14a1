#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace engine {
struct Collision;
}

namespace kit {

// Takes the knocks of a vehicle: every collision of its body raises the one collision
// callback; hard ones add damage, bend the nearest wheel's visual and, past a threshold, show
// the car's engine-damage object. Sits on the vehicle's body object.
class DamageController : public engine::Component {
 public:
  // Called for every collision the body starts; setting it replaces the previous one.
  std::function<void(const engine::Collision&)> collisionCallback;
  float minImpactSpeed = 4.0F;  // m/s; slower hits do no damage
  float damagePerSpeed = 2.0F;  // damage per m/s of impact above minImpactSpeed
  float maxDamage = 100.0F;
  float engineDamageAt = 60.0F;    // damage from which the engine-damage object shows
  float wheelDamageRadius = 1.2F;  // m around the impact within which wheels get bent

  float damage() const { return damage_; }
  bool engineDamaged() const { return damage_ >= engineDamageAt; }
  // Clears the damage, straightens the wheels and hides the engine-damage object.
  void Repair();

  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void BendWheels(const engine::Collision& collision, float share);
  void ShowEngineDamage(bool show);
  float damage_ = 0.0F;
};

}  // namespace kit
