#pragma once

#include "engine/core/math/Vector2.h"

namespace engine {
class Transform;
}

namespace content::menu {

// The options' time-of-day row: "Dia", "Noite", "Ciclo", centred at `position` in `box`. The
// stored choice is the button that cannot be pressed, drawn in the highlight colour; a press
// stores the choice for the next drive (and sets the clock of a drive in progress).
void BuildTimeOfDayRow(engine::Transform& box, engine::Vector2 position);

}  // namespace content::menu
