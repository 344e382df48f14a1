#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/ForceMode.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyState;
}

// Axes a body may not move or turn about.
enum class RigidbodyConstraints : std::uint32_t {
  kNone = 0,
  kFreezePositionX = 1U << 0,
  kFreezePositionY = 1U << 1,
  kFreezePositionZ = 1U << 2,
  kFreezeRotationX = 1U << 3,
  kFreezeRotationY = 1U << 4,
  kFreezeRotationZ = 1U << 5,
  kFreezePosition = 0x7U,
  kFreezeRotation = 0x38U,
  kFreezeAll = 0x3FU,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                           static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0U;
}

// A simulated body. Its shape is the colliders on its object and on its children; it moves
// its transform after every physics step, and a transform moved by game code moves it.
// Fields are read at the next physics step or query; invalid values (mass <= 0, negative drag,
// NaN) are logged as errors and rejected, the field going back to its last valid value.
// Setters and forces given NaN values are logged as errors and ignored.
class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float mass = 1.0F;          // kg, > 0
  float drag = 0.0F;          // linear damping, 1/s
  float angularDrag = 0.05F;  // angular damping, 1/s
  bool useGravity = true;
  bool isKinematic = false;  // follows its transform; pushes others, is never pushed
  // False: the body sits out physics steps (keeping its pose and velocity) while queries and
  // other bodies still meet it where it is. A vehicle holds its body this way until its
  // controller has run, so its first step is the same at any frame rate.
  bool simulated = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::kNone;

  Vector3 velocity() const;  // m/s, world
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;  // rad/s, world
  void SetAngularVelocity(Vector3 w);

  // Centre of mass in the object's local space: worked out from the colliders until set.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(Vector3 local);
  // Back to the centre worked out from the colliders.
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  // Principal moments of inertia about the centre of mass, kg·m².
  Vector3 inertiaTensor() const;

  // The body's pose (the object's world pose).
  Vector3 position() const;
  Quaternion rotation() const;
  // Moves the body to a pose: kinematic bodies travel there during the next step (pushing
  // what is in the way), dynamic ones are placed there.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::kForce);
  // Force in the body's local axes.
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::kForce);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::kForce);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::kForce);
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::kForce);
  // Velocity of a world point moving with the body, m/s.
  Vector3 GetPointVelocity(Vector3 worldPoint) const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // World-space box around all the body's colliders.
  Bounds bounds() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  physics_detail::BodyState* state_ = nullptr;  // owned by the PhysicsWorld
  // Used until the body exists in the world.
  Vector3 pendingVelocity_;
  Vector3 pendingAngularVelocity_;
  Vector3 customCenterOfMass_;
  bool hasCustomCenterOfMass_ = false;
};

}  // namespace engine
