/*
 * Passes finite times through unchanged, negative ones included, and replaces NaN and both
 * infinities with 0 after logging which one came in.
 */
#include "engine/core/CheckedSeconds.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {

float CheckedSeconds(float seconds, std::string_view what) {
  if (std::isfinite(seconds)) return seconds;
  std::string text(what);
  text += ": ";
  text += std::isnan(seconds) ? "NaN" : (seconds > 0.0F ? "inf" : "-inf");
  text += " is not a time in seconds; 0 is used";
  Log::Warning(text);
  return 0.0F;
}

}  // namespace engine
