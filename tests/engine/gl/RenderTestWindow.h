#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gl/Window.h"

namespace engine::gl::testing {

// A hidden window on SDL's offscreen driver (Mesa EGL, no display needed); null when this
// machine offers no GL context at all, with the reason in `why`.
inline std::unique_ptr<Window> OpenTestWindow(std::string& why, int width = 320, int height = 240) {
  WindowOptions options;
  options.width = width;
  options.height = height;
  options.hidden = true;
  options.vsync = false;
  options.videoDriver = "offscreen";
  return Window::Open(options, why);
}

}  // namespace engine::gl::testing
