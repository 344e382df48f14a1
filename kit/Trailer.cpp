/*
 * Finds the trailer's body on its own object and converts the local coupling point to world space.
 */
#include "kit/Trailer.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "kit/CarController.h"

namespace kit {

engine::Rigidbody* Trailer::rigidbody() const {
  return GetComponent<engine::Rigidbody>();
}

engine::Vector3 Trailer::connectorWorld() const {
  return transform().TransformPoint(connectorPosition);
}

}  // namespace kit
