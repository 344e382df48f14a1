/*
 * Keeps the wheel registered with the physics world while it is enabled, and turns the state that
 * the physics step leaves in the private fields into speed, contact and pose readings.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

WheelCollider::~WheelCollider() = default;

void WheelCollider::OnEnable() {
  suspensionLength_ = suspensionDistance;
  PhysicsWorld::Current().Add(*this);
}

void WheelCollider::OnDisable() {
  if (!Engine::HasCurrent()) return;
  if (PhysicsWorld* world = Engine::Current().FindModule<PhysicsWorld>()) world->Remove(*this);
}

float WheelCollider::rpm() const {
  return angularVelocity_ * 60.0F / (2.0F * kPi);
}

bool WheelCollider::isGrounded() const {
  return grounded_;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const Transform& t = transform();
  position = t.TransformPoint(center) - t.up() * suspensionLength_;
  // Spin acts first, about the wheel's own axle, then steer, then the object's rotation. With
  // steer and spin swapped, the steering axis would tumble with the rolling wheel.
  rotation = t.rotation() * Quaternion::AngleAxis(steerAngle, Vector3::Up()) *
             Quaternion::AngleAxis(spinAngle_, Vector3::Right());
}

float WheelCollider::sprungMass() const {
  return sprungMass_;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  // A wheel asked before the world has linked it to a body gets a sync first.
  if (body_ == nullptr && Engine::HasCurrent()) PhysicsWorld::Current().Sync();
  return body_;
}

}  // namespace engine
