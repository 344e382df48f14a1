#pragma once

#include <memory>
#include <string>

#include "engine/gl/RenderTarget.h"
#include "engine/gl/Window.h"

namespace bench {

// A hidden window on Mesa's offscreen driver and a target of its size, for the renderer's
// benchmarks; `window` is null (with `error` saying why) when there is no GL context.
struct OffscreenGl {
  std::unique_ptr<engine::gl::Window> window;
  std::unique_ptr<engine::gl::RenderTarget> target;
  std::string error;
};

// A hidden window of that size on Mesa's offscreen driver, unpaced.
inline engine::gl::WindowOptions OffscreenWindowOptions(int width, int height) {
  engine::gl::WindowOptions options;
  options.width = width;
  options.height = height;
  options.hidden = true;
  options.vsync = false;
  options.videoDriver = "offscreen";
  return options;
}

// One per program: the first call's size holds for all.
inline OffscreenGl& SharedOffscreenGl(int width, int height) {
  static OffscreenGl gl = [width, height] {
    OffscreenGl g;
    g.window = engine::gl::Window::Open(OffscreenWindowOptions(width, height), g.error);
    if (g.window) g.target = engine::gl::RenderTarget::Create(width, height);
    return g;
  }();
  return gl;
}

}  // namespace bench
