#include "kit/DamageController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshDent.h"
#include "engine/render/MeshFilter.h"
#include "kit/CarController.h"
#include "kit/Wheel.h"

namespace kit {

void DamageController::OnCollisionEnter(const engine::Collision& collision) {
  if (collisionCallback) collisionCallback(collision);
  const float impact = collision.relativeVelocity.magnitude() - minImpactSpeed;
  if (impact <= 0.0F) return;
  damage_ = std::min(damage_ + impact * damagePerSpeed, maxDamage);
  BendWheels(collision, impact * damagePerSpeed / std::max(maxDamage, 1.0F) * 4.0F);
  DentBody(collision, impact);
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

void DamageController::DentBody(const engine::Collision& collision, float impact) {
  engine::MeshFilter* filter = body.Get();
  if (filter == nullptr || collision.contacts.empty() || filter->sharedMesh() == nullptr) return;
  if (pristine_.empty()) {
    // The first dent takes a copy of its own; the shared asset stays whole for repair and for
    // every other car of the model.
    pristineMesh_ = filter->sharedMesh();
    pristine_ = pristineMesh_->vertices();
  }
  const std::shared_ptr<engine::Mesh> mesh = filter->mesh();
  const engine::Transform& space = filter->transform();
  const engine::ContactPoint& contact = collision.contacts.front();
  engine::Dent dent;
  // The contact is on the body's collider boxes, which stand proud of the rounded shell: the
  // dent centres on the shell's nearest point, so the panel that was hit gives the most.
  const engine::Vector3 struck = space.InverseTransformPoint(contact.point);
  dent.point = struck;
  float nearest = dentRadius;
  for (const engine::Vector3& p : pristine_) {
    const float d = engine::Vector3::Distance(p, struck);
    if (d < nearest) {
      nearest = d;
      dent.point = p;
    }
  }
  // The contact normal points from the other side into this body: the way the panel gives.
  dent.direction = space.InverseTransformDirection(contact.normal);
  dent.depth = impact * dentPerSpeed;
  dent.radius = dentRadius;
  dent.crumple = dentCrumple;
  // A knock scuffs the paint by how hard it was: a full-depth dent by all of dentScuff.
  dent.scuff = dentScuff * std::min(dent.depth / std::max(maxDent, 1e-4F), 1.0F);
  engine::DentMesh(*mesh, pristine_, dent, maxDent);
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
  if (engine::MeshFilter* filter = body.Get(); filter != nullptr && pristineMesh_ != nullptr) {
    filter->sharedMesh() = pristineMesh_;
  }
  pristineMesh_.reset();
  pristine_.clear();
}

}  // namespace kit
