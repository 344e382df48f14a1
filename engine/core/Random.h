#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math/Vector2.h"

namespace engine {

// The game's one seeded random source (a Mersenne twister). The ranges are mapped by our own
// code, not by the standard distributions, so a seed gives the same sequence in every build.
// Starts from kDefaultSeed, so headless runs repeat. Safe to call from any thread.
class Random {
 public:
  static constexpr int kDefaultSeed = 12345;

  static void InitState(int seed);
  // The generator's whole state as text, and back (replays start where the drive began).
  // RestoreState returns false and keeps the state for text that is not one.
  static std::string SaveState();
  static bool RestoreState(const std::string& state);
  // An int in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1], both ends included.
  static float value();
  // A point inside (or on) the unit circle, uniform over its area.
  static Vector2 insideUnitCircle();
};

}  // namespace engine
