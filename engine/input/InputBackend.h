#pragma once

#include <cstdint>

#include "engine/input/InputSample.h"

namespace engine {

// A source of input: the scripted backend in tests and headless runs, the window's events on
// the desktop.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Fills `sample` (cleared by the caller) with the state as of now. `frame` is the number of
  // the frame that is starting.
  virtual void Sample(InputSample& sample, std::int64_t frame) = 0;
  // Shakes the pad: the low (heavy) and high (light) motors at 0..1 for `milliseconds`; a
  // later call replaces it, 0 stops it. Backends without a pad ignore it.
  virtual void Rumble(float /*low*/, float /*high*/, int /*milliseconds*/) {}
};

}  // namespace engine
