#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::gl {

// An offscreen framebuffer: an RGBA8 colour texture (alpha kept, for transparent captures)
// and a 24-bit depth buffer with stencil. Needs a current GL context for its whole life.
class RenderTarget {
 public:
  // Null (and a logged error) when the driver refuses the framebuffer or the size is not
  // positive.
  static std::unique_ptr<RenderTarget> Create(int width, int height);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  unsigned framebuffer() const { return framebuffer_; }
  unsigned colorTexture() const { return color_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Reallocates both buffers (contents are lost); sizes below 1 become 1.
  void Resize(int width, int height);
  // RGBA, 4 bytes a pixel, top row first.
  std::vector<std::uint8_t> ReadPixels() const;
  // Copies the colour onto framebuffer 0, stretched to the window's drawable size.
  void BlitToWindow(int windowWidth, int windowHeight) const;

 private:
  RenderTarget() = default;
  bool Allocate(int width, int height);

  unsigned framebuffer_ = 0;
  unsigned color_ = 0;
  unsigned depth_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine::gl
