#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Bounds.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderState;
}

// Base of the shapes. A collider on the object of a Rigidbody, or on one of its children, is
// part of that body's compound shape; a collider with no body above it is static. Shape fields
// may be changed at any time: the new shape is used from the next physics step or query.
// Invalid shape values (zero, negative or NaN sizes) are logged as errors and rejected: the
// field goes back to its last valid value.
class Collider : public Component {
 public:
  Collider() = default;
  ~Collider() override;

  bool isTrigger = false;  // takes part in queries but never pushes or reports contacts

  // The body this collider belongs to, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape (zero size at the object while not in the world).
  Bounds bounds() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  physics_detail::ColliderState* state_ = nullptr;  // owned by the PhysicsWorld
};

}  // namespace engine
