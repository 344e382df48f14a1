/*
 * Zeroes the x angle on every update, leaving y and z alone.
 */
#include "game/ui/PersistRotation.h"

#include "engine/core/Transform.h"

namespace game {

void PersistRotation::Update() {
  eul = transform().eulerAngles();
  eul.x = 0.0F;
  transform().SetEulerAngles(eul);
}

}  // namespace game
