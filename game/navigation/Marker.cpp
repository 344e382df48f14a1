/*
 * Sets the object's rotation to identity every frame, overriding any turn inherited from its
 * parents.
 */
#include "game/navigation/Marker.h"

#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"

namespace game {

void Marker::Update() {
  transform().SetRotation(engine::Quaternion::Identity());
}

}  // namespace game
