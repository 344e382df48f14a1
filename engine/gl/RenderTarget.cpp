/*
 * Owns an off-screen framebuffer with a colour texture and a depth-stencil buffer, whose image can
 * be read back to memory or copied to the window. Create and Resize both go through Allocate,
 * which makes the GL objects once and afterwards only replaces their storage. The methods that
 * bind a framebuffer leave 0 bound afterwards rather than the caller's binding, so a caller
 * drawing elsewhere must bind its own again.
 */
#include "engine/gl/RenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/gl/Window.h"

namespace engine::gl {

std::unique_ptr<RenderTarget> RenderTarget::Create(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("A render target needs a positive size, not " + std::to_string(width) + "x" +
               std::to_string(height) + ".");
    return nullptr;
  }
  std::unique_ptr<RenderTarget> target(new RenderTarget());
  // On failure the unique_ptr destroys the target, and its destructor frees whatever Allocate had
  // already made.
  if (!target->Allocate(width, height)) return nullptr;
  return target;
}

RenderTarget::~RenderTarget() {
  // Freed after its context (a teardown out of order): the objects went with the context.
  if (!Window::HasCurrentContext()) return;
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  if (color_ != 0) glDeleteTextures(1, &color_);
  if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
}

bool RenderTarget::Allocate(int width, int height) {
  width_ = width;
  height_ = height;
  // Names are generated only the first time, so the GL names stay the same across a resize while
  // the image behind them is replaced.
  if (framebuffer_ == 0) glGenFramebuffers(1, &framebuffer_);
  if (color_ == 0) glGenTextures(1, &color_);
  if (depth_ == 0) glGenRenderbuffers(1, &depth_);

  glBindTexture(GL_TEXTURE_2D, color_);
  // The null pointer reserves storage without filling it; the contents are undefined until
  // something is drawn or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture has a single level, and GL's default minifying filter expects mipmaps, so without
  // this line it would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // Depth and stencil share one buffer, which is why it is attached below at the combined
  // attachment point.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // Must be asked while the framebuffer is still bound, since it reports on the current binding.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("The driver refused a " + std::to_string(width) + "x" + std::to_string(height) +
               " render target (framebuffer status " + std::to_string(status) + ").");
    return false;
  }
  return true;
}

void RenderTarget::Resize(int width, int height) {
  // A size of 0 or less becomes 1, as an empty image would leave the framebuffer incomplete.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Skipping an unchanged size makes it cheap to call often and keeps the image; a real change
  // discards it.
  if (width == width_ && height == height_) return;
  Allocate(width, height);
}

std::vector<std::uint8_t> RenderTarget::ReadPixels() const {
  const auto rowBytes = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // Tells GL to pack the rows without padding, matching rowBytes. The setting stays in the context
  // afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's first row is the bottom one; callers (PNG files, tests) want the top row first.
  std::vector<std::uint8_t> row(rowBytes);
  // Swaps rows in place from the outside in: with five rows, 0 trades with 4 and 1 with 3, while
  // the middle row stays.
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* top = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
    std::uint8_t* bottom = pixels.data() + static_cast<std::size_t>(height_ - 1 - y) * rowBytes;
    std::memcpy(row.data(), top, rowBytes);
    std::memcpy(top, bottom, rowBytes);
    std::memcpy(bottom, row.data(), rowBytes);
  }
  return pixels;
}

void RenderTarget::BlitToWindow(int windowWidth, int windowHeight) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // At equal sizes each pixel is copied exactly; otherwise linear filtering smooths the stretch.
  // The proportions are not kept, as the image fills the whole window.
  const bool sameSize = windowWidth == width_ && windowHeight == height_;
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  // GL_FRAMEBUFFER resets both the read and the draw binding.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::gl
