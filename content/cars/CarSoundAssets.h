#pragma once

#include <memory>

#include "game/car/CarSoundSet.h"

namespace content {

// The car sounds of content/assets/Sounds (made by scripts/make-car-sounds.py); a missing file
// is logged and leaves that sound silent.
std::shared_ptr<const game::CarSoundSet> LoadCarSounds();

}  // namespace content
