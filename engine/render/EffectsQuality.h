#pragma once

namespace engine {

// The share of their full size that particles and skid marks keep at a quality level (0..5,
// clamped): none at 0, all at 5. Effects read it whenever they emit, so a change of level is
// felt at once.
float EffectsScale(int qualityLevel);

// EffectsScale of Platform::qualityLevel().
float CurrentEffectsScale();

}  // namespace engine
