/*
 * Ties a collider component to the state that the physics world keeps for it. Enabling registers
 * the collider and disabling removes it, so state_ is null outside that span and the queries
 * answer with null or an empty box. Both queries sync the world before they read the state, so a
 * collider enabled just before is already placed.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletState.h"

namespace engine {

using physics_detail::FromBt;

Collider::~Collider() = default;

void Collider::OnEnable() {
  PhysicsWorld::Current().Add(*this);
}

void Collider::OnDisable() {
  if (!Engine::HasCurrent()) return;
  if (PhysicsWorld* world = Engine::Current().FindModule<PhysicsWorld>()) world->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (state_ == nullptr) return nullptr;
  PhysicsWorld::Current().Sync();
  return state_ != nullptr && state_->body != nullptr ? state_->body->rigidbody : nullptr;
}

Bounds Collider::bounds() const {
  Bounds out{transform().position(), Vector3::Zero()};
  if (state_ == nullptr) return out;
  PhysicsWorld::Current().Sync();
  if (state_ == nullptr || !state_->shape) return out;
  btTransform pose;
  if (state_->staticObject) {
    pose = state_->staticObject->getWorldTransform();
  } else if (state_->body != nullptr && state_->body->inWorld && state_->childIndex >= 0) {
    const physics_detail::BodyState& b = *state_->body;
    // A collider on a body has no Bullet object of its own: its pose is the body's pose times its
    // child pose in the compound.
    pose = b.body->getWorldTransform() * b.compound->getChildTransform(state_->childIndex);
  } else {
    return out;
  }
  btVector3 lo;
  btVector3 hi;
  state_->shape->getAabb(pose, lo, hi);
  out.center = FromBt((lo + hi) * 0.5F);
  out.extents = FromBt((hi - lo) * 0.5F);
  return out;
}

}  // namespace engine
