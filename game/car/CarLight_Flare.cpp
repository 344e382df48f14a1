/*
 * Copies the flare's starting brightness; without a flare, size is unchanged.
 */
#include "game/car/CarLight_Flare.h"

namespace game {

void CarLight_Flare::Start() {
  if (flare) size = flare->brightness;
}

}  // namespace game
