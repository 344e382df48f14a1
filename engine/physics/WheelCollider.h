#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelHit.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// A ray-cast wheel on a Rigidbody (found on this object or a parent). Every physics step it
// casts down its object's -Y axis from `center`, pushes the body up with its spring and
// damper, spins under motor and brake torque, and pushes the body along the ground with tyre
// forces from its friction curves, kept within one friction circle.
// Invalid fields (radius or mass <= 0, negative distances or brake torque, NaN) are logged as
// errors and rejected: the field goes back to its last valid value.
class WheelCollider final : public Component {
 public:
  WheelCollider() = default;
  ~WheelCollider() override;

  float radius = 0.5F;                 // m, > 0
  float mass = 20.0F;                  // kg, > 0
  float wheelDampingRate = 0.25F;      // spin damping, N·m·s
  Vector3 center;                      // local, the wheel's centre at full compression, m
  float suspensionDistance = 0.3F;     // travel along -Y, m, >= 0
  float forceAppPointDistance = 0.0F;  // tyre forces act this far above the contact point, m
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction;
  WheelFrictionCurve sidewaysFriction = WheelFrictionCurve::Sideways();
  float motorTorque = 0.0F;  // N·m, positive drives forward
  float brakeTorque = 0.0F;  // N·m, >= 0
  float steerAngle = 0.0F;   // degrees about local up, positive turns right

  // Spin, revolutions per minute (positive rolling forward).
  float rpm() const;
  bool isGrounded() const;
  // The contact of the last step; false (and `hit` untouched) while in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // Where the wheel's visual goes: centre on the suspension, rotation with steer and spin.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  // The share of the body's mass this wheel carries, kg.
  float sprungMass() const;
  Rigidbody* attachedRigidbody() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class WheelSolver;

  // Simulation state written by the physics step.
  Rigidbody* body_ = nullptr;      // refreshed by the world when bodies come and go
  float angularVelocity_ = 0.0F;   // rad/s
  float spinAngle_ = 0.0F;         // degrees, for the visual
  float suspensionLength_ = 0.0F;  // from `center` to the wheel centre, m
  float sprungMass_ = 0.0F;        // kg
  bool grounded_ = false;
  WheelHit hit_;
  // Last values that passed validation.
  struct Settings {
    float radius = 0.5F;
    float mass = 20.0F;
    float wheelDampingRate = 0.25F;
    Vector3 center;
    float suspensionDistance = 0.3F;
    float forceAppPointDistance = 0.0F;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction = WheelFrictionCurve::Sideways();
    float motorTorque = 0.0F;
    float brakeTorque = 0.0F;
    float steerAngle = 0.0F;
  } valid_;
};

}  // namespace engine
