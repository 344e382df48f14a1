/*
 * Draws a camera into an offscreen target over a background of alpha 0 and returns the pixels or
 * saves them as a PNG. Capture does the drawing and names the first failed precondition in
 * `error`; CaptureToPng builds on it and logs that text.
 */
#include "services/TransparentCapture.h"

#include "engine/core/Log.h"
#include "engine/gl/PngFile.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/gl/Window.h"
#include "engine/render/Camera.h"

namespace services {

std::vector<std::uint8_t> TransparentCapture::Capture(engine::Camera& camera, int width, int height,
                                                      std::string& error) {
  if (!engine::gl::Window::HasCurrentContext()) {
    error = "Transparent capture needs the game's OpenGL context, and none is current.";
    return {};
  }
  if (!renderer_.initialized()) {
    error = "Transparent capture needs an initialised scene renderer.";
    return {};
  }
  if (width < 1 || height < 1) {
    error = "Transparent capture needs a positive size, not " + std::to_string(width) + "x" +
            std::to_string(height) + ".";
    return {};
  }
  const auto target = engine::gl::RenderTarget::Create(width, height);
  if (!target) {
    error = "Transparent capture could not make its " + std::to_string(width) + "x" +
            std::to_string(height) + " render target.";
    return {};
  }
  const engine::CameraClearFlags flags = camera.clearFlags;
  const engine::Color background = camera.backgroundColor;
  camera.clearFlags = engine::CameraClearFlags::kSolidColor;
  // Only alpha changes, so a background of (0.2, 0.4, 0.6, 1) clears to (0.2, 0.4, 0.6, 0).
  camera.backgroundColor.a = 0.0F;
  renderer_.RenderCamera(camera, target->framebuffer(), width, height);
  // The camera belongs to the caller, so both borrowed settings go back before the pixels are
  // read.
  camera.clearFlags = flags;
  camera.backgroundColor = background;
  return target->ReadPixels();
}

bool TransparentCapture::CaptureToPng(engine::Camera& camera, int width, int height,
                                      const std::string& path, std::string& error) {
  const std::vector<std::uint8_t> pixels = Capture(camera, width, height, error);
  // No pixels means Capture failed: SavePng is then skipped, and `error` still holds Capture's
  // reason.
  if (pixels.empty() || !engine::gl::SavePng(path, width, height, pixels, error)) {
    engine::Log::Error(error);
    return false;
  }
  return true;
}

}  // namespace services
