#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
struct Collision;
class Mesh;
class MeshFilter;
}  // namespace engine

namespace kit {

// Takes the knocks of a vehicle: every collision of its body raises the one collision
// callback; hard ones add damage, bend the nearest wheel's visual and, past a threshold, show
// the car's engine-damage object, and dent the body mesh round the impact (the dents last
// until Repair; they are never saved). Sits on the vehicle's body object.
class DamageController : public engine::Component {
 public:
  // Called for every collision the body starts; setting it replaces the previous one.
  std::function<void(const engine::Collision&)> collisionCallback;
  float minImpactSpeed = 4.0F;  // m/s; slower hits do no damage
  float damagePerSpeed = 2.0F;  // damage per m/s of impact above minImpactSpeed
  float maxDamage = 100.0F;
  float engineDamageAt = 60.0F;          // damage from which the engine-damage object shows
  float wheelDamageRadius = 1.2F;        // m around the impact within which wheels get bent
  engine::Ref<engine::MeshFilter> body;  // the painted shell that dents; none, no dents
  float dentPerSpeed = 0.012F;           // m of dent per m/s of impact above minImpactSpeed
  float maxDent = 0.2F;                  // m; no vertex is ever pushed farther from its place
  float dentRadius = 0.75F;              // m round the impact that gives
  float dentCrumple = 0.6F;              // 0..1, share of a dent's depth it buckles by
  float dentScuff = 0.75F;               // 0..1, darkening of the paint at a full dent

  float damage() const { return damage_; }
  bool engineDamaged() const { return damage_ >= engineDamageAt; }
  // True while the body carries a dent.
  bool dented() const { return !pristine_.empty(); }
  // Clears the damage, straightens the wheels, takes the dents out of the body and hides the
  // engine-damage object.
  void Repair();

  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void BendWheels(const engine::Collision& collision, float share);
  void ShowEngineDamage(bool show);
  void DentBody(const engine::Collision& collision, float impact);
  float damage_ = 0.0F;
  std::shared_ptr<engine::Mesh> pristineMesh_;  // the shared asset the dents were made from
  std::vector<engine::Vector3> pristine_;       // its vertices, m, body space
};

}  // namespace kit
