#pragma once

#include "engine/core/EngineModule.h"
#include "engine/core/math/Color.h"

namespace engine {

// The scene-wide light that is not a Light component: the sky's colours (the sky, reflections
// and fog use them), the ambient light from above and below, and whether the night lights
// (street lamps, car lights) are on. The defaults are the clear noon sky every scene had
// before time of day existed; a day cycle writes new values each frame.
class LightEnvironment final : public EngineModule {
 public:
  struct Sky {
    Color zenith{0.30F, 0.52F, 0.86F, 1.0F};
    Color horizon{0.74F, 0.83F, 0.92F, 1.0F};
    Color ground{0.36F, 0.35F, 0.33F, 1.0F};
    // Light from the sky above and the ground below: half the sky's tint, as a blue ambient
    // alone turns every grey surface blue.
    Color ambientUp = Soften(zenith);
    Color ambientDown = Soften(ground);
  };

  Sky sky;
  bool nightLights = false;  // lamps, headlights and tail lights on

  // Back to the noon sky with the night lights off (a scene that owned the clock has gone).
  void Reset();

  // Halfway between `c` and its grey.
  static constexpr Color Soften(Color c) {
    const float grey = (c.r + c.g + c.b) / 3.0F;
    return Color{(c.r + grey) * 0.5F, (c.g + grey) * 0.5F, (c.b + grey) * 0.5F, 1.0F};
  }

  // The current engine's environment (created on first use).
  static LightEnvironment& Current();
  // Same, or null while none exists or no engine is running.
  static LightEnvironment* Find();
};

}  // namespace engine
