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
};

}  // namespace engine
