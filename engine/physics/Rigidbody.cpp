/*
 * Gives game code access to a body simulated by Bullet. State lives in a record owned by the
 * physics world, and methods that need the live body first sync the world, then read or drive the
 * Bullet object directly. While no live body exists, velocities are held in pending fields, poses
 * come from the transform, and forces are dropped. Setters and forces check for non-finite input
 * before anything else, so a bad value never reaches the simulation.
 */
#include "engine/physics/Rigidbody.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletState.h"

namespace engine {

using physics_detail::BodyState;
using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

// The body once it is in the simulation, else null (disabled, or not enabled yet).
btRigidBody* Ready(BodyState* const& state) {
  // The pointer is taken by reference because Sync() may change the member it refers to. The
  // second test therefore sees the value after the sync, not a stale copy.
  if (state == nullptr) return nullptr;
  PhysicsWorld::Current().Sync();
  return state != nullptr && state->inWorld ? state->body.get() : nullptr;
}

// True means the caller must return without changing anything. The method name is passed in so
// that the log points at the call game code made.
bool Rejected(const Rigidbody& rb, const char* what, Vector3 v) {
  if (IsFinite(v)) return false;
  Log::Error(fmt::format("Rigidbody '{}': {} got a non-finite value ({}, {}, {}); ignored",
                         rb.gameObject().name, what, v.x, v.y, v.z));
  return true;
}

// One test covers four components: a NaN or infinity in any of them makes the sum non-finite, and
// opposite infinities add up to NaN.
bool Finite(Quaternion q) {
  return std::isfinite(q.x + q.y + q.z + q.w);
}

// Bullet keeps only the inverse inertia, so it is inverted back here. A body that cannot turn
// about some axis has a singular inverse; the result is then zero, which means no torque.
btVector3 WorldInertiaTimes(const btRigidBody& body, const btVector3& v) {
  const btMatrix3x3& inv = body.getInvInertiaTensorWorld();
  if (inv.determinant() == 0) return {0, 0, 0};
  return inv.inverse() * v;
}

}  // namespace

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
  PhysicsWorld::Current().Add(*this);
}

void Rigidbody::OnDisable() {
  // Disabling can happen while the engine is going away. FindModule is used instead of
  // PhysicsWorld::Current(), which would create a world just to remove a body from it.
  if (!Engine::HasCurrent()) return;
  if (PhysicsWorld* world = Engine::Current().FindModule<PhysicsWorld>()) world->Remove(*this);
}

Vector3 Rigidbody::velocity() const {
  if (const btRigidBody* b = Ready(state_)) return FromBt(b->getLinearVelocity());
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (Rejected(*this, "SetVelocity", v)) return;
  if (btRigidBody* b = Ready(state_)) {
    b->setLinearVelocity(ToBt(v));
    // Bullet does not wake a sleeping body when its velocity is set, so a non-zero velocity needs
    // this call. Setting zero leaves a sleeping body asleep.
    if (v.sqrMagnitude() > 0.0F) b->activate(true);
    return;
  }
  pendingVelocity_ = v;
}

Vector3 Rigidbody::angularVelocity() const {
  if (const btRigidBody* b = Ready(state_)) return FromBt(b->getAngularVelocity());
  return pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (Rejected(*this, "SetAngularVelocity", w)) return;
  if (btRigidBody* b = Ready(state_)) {
    b->setAngularVelocity(ToBt(w));
    if (w.sqrMagnitude() > 0.0F) b->activate(true);
    return;
  }
  pendingAngularVelocity_ = w;
}

Vector3 Rigidbody::centerOfMass() const {
  if (hasCustomCenterOfMass_) return customCenterOfMass_;
  return Ready(state_) != nullptr ? state_->centerOfMass : Vector3::Zero();
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
  if (Rejected(*this, "SetCenterOfMass", local)) return;
  customCenterOfMass_ = local;
  hasCustomCenterOfMass_ = true;
  // The live body keeps its old centre until the world handles this flag, while centerOfMass()
  // already returns the new one.
  if (state_ != nullptr) state_->shapeDirty = true;
}

void Rigidbody::ResetCenterOfMass() {
  hasCustomCenterOfMass_ = false;
  if (state_ != nullptr) state_->shapeDirty = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (const btRigidBody* b = Ready(state_)) return FromBt(b->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass();
}

Vector3 Rigidbody::inertiaTensor() const {
  const btRigidBody* b = Ready(state_);
  if (b == nullptr || isKinematic) return Vector3::Zero();
  const btVector3 inv = b->getInvInertiaDiagLocal();
  // A zero inverse stands for an axis that cannot be turned, and is reported as 0 to avoid
  // dividing by zero. An inverse of 0.5 gives 2 kg·m².
  const auto invert = [](btScalar v) { return v != 0 ? 1.0F / v : 0.0F; };
  return {invert(inv.x()), invert(inv.y()), invert(inv.z())};
}

Vector3 Rigidbody::position() const {
  if (const btRigidBody* b = Ready(state_)) {
    const Quaternion q = FromBt(b->getWorldTransform().getRotation());
    // Bullet's origin is the centre of mass, so the rotated local offset is taken off to get the
    // object's origin. With the origin at (0, 2, 0), a centre of (0, 0.5, 0) and no rotation, the
    // result is (0, 1.5, 0).
    return FromBt(b->getWorldTransform().getOrigin()) - q * state_->centerOfMass;
  }
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  if (const btRigidBody* b = Ready(state_)) return FromBt(b->getWorldTransform().getRotation());
  return transform().rotation();
}

void Rigidbody::MovePosition(Vector3 p) {
  if (Rejected(*this, "MovePosition", p)) return;
  // Only the transform is written; the world carries the move over to the body when it next picks
  // up transform changes.
  transform().SetPosition(p);
}

void Rigidbody::MoveRotation(Quaternion q) {
  if (!Finite(q)) {
    Log::Error(fmt::format("Rigidbody '{}': MoveRotation got a non-finite rotation; ignored",
                           gameObject().name));
    return;
  }
  transform().SetRotation(q);
}

// Forces build up in Bullet until the next step, while impulses and velocity changes act at once.
// For a 2 kg body and an input of 10, kImpulse adds 5 m/s and kVelocityChange adds 10 m/s.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (Rejected(*this, "AddForce", force)) return;
  btRigidBody* b = Ready(state_);
  if (b == nullptr || isKinematic || force.sqrMagnitude() == 0.0F) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::kForce:
      b->applyCentralForce(f);
      break;
    case ForceMode::kAcceleration:
      b->applyCentralForce(f * b->getMass());
      break;
    case ForceMode::kImpulse:
      b->applyCentralImpulse(f);
      break;
    case ForceMode::kVelocityChange:
      // Setting the velocity bypasses the linear factor that Bullet applies to forces and
      // impulses, so it is multiplied in here to keep frozen axes still.
      b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
      break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
  // Checked before rotating, so that the error names this method and not AddForce.
  if (Rejected(*this, "AddRelativeForce", force)) return;
  AddForce(rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  if (Rejected(*this, "AddForceAtPosition", force) ||
      Rejected(*this, "AddForceAtPosition", worldPoint)) {
    return;
  }
  btRigidBody* b = Ready(state_);
  if (b == nullptr || isKinematic || force.sqrMagnitude() == 0.0F) return;
  // Bullet expects the lever arm from the centre of mass in world axes, not the point itself.
  const btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::kForce:
      b->applyForce(f, rel);
      break;
    case ForceMode::kAcceleration:
      b->applyForce(f * b->getMass(), rel);
      break;
    case ForceMode::kImpulse:
      b->applyImpulse(f, rel);
      break;
    case ForceMode::kVelocityChange:
      // An impulse scaled by mass changes the linear velocity by exactly the input and still adds
      // the spin due to the lever arm, which setting the velocity would not.
      b->applyImpulse(f * b->getMass(), rel);
      break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (Rejected(*this, "AddTorque", torque)) return;
  btRigidBody* b = Ready(state_);
  if (b == nullptr || isKinematic || torque.sqrMagnitude() == 0.0F) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::kForce:
      b->applyTorque(t);
      break;
    case ForceMode::kAcceleration:
      // Bullet multiplies torque by the inverse inertia, so multiplying by the inertia first
      // leaves the requested angular acceleration.
      b->applyTorque(WorldInertiaTimes(*b, t));
      break;
    case ForceMode::kImpulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::kVelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
      break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
  if (Rejected(*this, "AddRelativeTorque", torque)) return;
  AddTorque(rotation() * torque, mode);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  if (const btRigidBody* b = Ready(state_)) {
    // Adds the spin's share, angular velocity cross lever arm, to the linear velocity.
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
  }
  return pendingVelocity_;
}

void Rigidbody::Sleep() {
  btRigidBody* b = Ready(state_);
  if (b == nullptr || isKinematic) return;
  // Velocities are cleared first so that the body does not resume its old motion when something
  // wakes it.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Ready(state_)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  const btRigidBody* b = Ready(state_);
  return b != nullptr && !b->isActive();
}

Bounds Rigidbody::bounds() const {
  const btRigidBody* b = Ready(state_);
  // Without colliders the compound has no extent to measure, so the box shrinks to a point at the
  // body's position.
  if (b == nullptr || state_->children.empty()) return {position(), Vector3::Zero()};
  btVector3 lo;
  btVector3 hi;
  state_->compound->getAabb(b->getWorldTransform(), lo, hi);
  // Bounds takes a centre and half sizes: corners (0, 0, 0) and (2, 4, 2) give centre (1, 2, 1)
  // and half sizes (1, 2, 1).
  return {FromBt((lo + hi) * 0.5F), FromBt((hi - lo) * 0.5F)};
}

}  // namespace engine
