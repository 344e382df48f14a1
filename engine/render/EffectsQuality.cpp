#include "engine/render/EffectsQuality.h"

#include <algorithm>
#include <array>

#include "engine/core/Platform.h"

namespace engine {

float EffectsScale(int qualityLevel) {
  // Level 2 is what a mid phone runs: a third of the smoke still reads as smoke.
  constexpr std::array<float, 6> kScale{0.0F, 0.2F, 0.35F, 0.55F, 0.8F, 1.0F};
  return kScale[static_cast<std::size_t>(std::clamp(qualityLevel, 0, 5))];
}

float CurrentEffectsScale() {
  return EffectsScale(Platform::qualityLevel());
}

}  // namespace engine
