#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Camera;
}
namespace engine::gl {
class SceneRenderer;
}

namespace services {

// Pictures of what a camera sees with the background left transparent (car thumbnails): the
// camera is drawn into an offscreen RGBA8 target cleared to its background colour at alpha 0,
// so only drawn objects are opaque. Needs the game's GL context current and an initialised
// renderer; the camera's clear settings are put back afterwards.
class TransparentCapture {
 public:
  explicit TransparentCapture(engine::gl::SceneRenderer& renderer) : renderer_(renderer) {}

  // RGBA pixels, top row first; empty with a one-sentence `error` when there is no GL context,
  // the renderer is not initialised or the size is not positive.
  std::vector<std::uint8_t> Capture(engine::Camera& camera, int width, int height,
                                    std::string& error);
  // The same written as a PNG file at `path`; false with `error` (also logged) on failure.
  bool CaptureToPng(engine::Camera& camera, int width, int height, const std::string& path,
                    std::string& error);

 private:
  engine::gl::SceneRenderer& renderer_;
};

}  // namespace services
