#pragma once

#include "kit/UserInput.h"

namespace game {

// The game's player input: the kit's input base as it is; the car reads the controls through
// the kit's input model.
class CustomInput : public kit::UserInput {};

}  // namespace game
