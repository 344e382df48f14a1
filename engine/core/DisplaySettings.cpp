/*
 * Holds the wanted display settings and their change counter in function-local statics, each
 * initialised on first use.
 */
#include "engine/core/DisplaySettings.h"

namespace engine {

DisplaySettings& DisplaySettings::Current() {
  static DisplaySettings settings;
  return settings;
}

std::uint64_t& DisplaySettings::revision() {
  static std::uint64_t revision = 0;
  return revision;
}

void DisplaySettings::Request(const DisplaySettings& settings) {
  Current() = settings;
  // Moves even when the settings equal the old ones.
  ++revision();
}

}  // namespace engine
