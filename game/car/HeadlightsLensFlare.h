#pragma once

#include "engine/core/Component.h"

namespace game {

// Marks the lens flares of a car's headlights.
class HeadlightsLensFlare : public engine::Component {};

}  // namespace game
