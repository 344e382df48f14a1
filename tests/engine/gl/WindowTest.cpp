/*
 * Runs the window and render target code against a real OpenGL context. The tests open their own
 * window and skip themselves, giving the reason, where no context can be made. Between them they
 * cover how cleared pixels come back from an offscreen target, how a failed open is reported, and
 * what happens to GL objects that outlive their context.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gl/RenderTarget.h"
#include "engine/gl/Window.h"
#include "tests/engine/gl/RenderTestWindow.h"

namespace {

using engine::gl::RenderTarget;
using engine::gl::Window;
using engine::gl::WindowOptions;

TEST(WindowTest, OffscreenTargetClearsToAColourAndReadsBackTopRowFirst) {
  std::string why;
  const auto window = engine::gl::testing::OpenTestWindow(why);
  if (!window) GTEST_SKIP() << "No OpenGL context on this machine: " << why;
  EXPECT_EQ(window->drawableWidth(), 320);
  EXPECT_EQ(window->drawableHeight(), 240);

  auto target = RenderTarget::Create(8, 4);
  ASSERT_NE(target, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
  glViewport(0, 0, 8, 4);
  // Read back as bytes, red 1.0 becomes 255 and alpha 0.5 becomes 127.5, which may round either
  // way; hence the tolerance of 1 around 128 below.
  glClearColor(1.0F, 0.0F, 0.0F, 0.5F);
  glClear(GL_COLOR_BUFFER_BIT);
  // The bottom row in GL terms is painted green, so it must come back as the last row.
  glEnable(GL_SCISSOR_TEST);
  // glClear obeys the scissor box, so the second clear reaches y = 0 only and the three rows above
  // stay red.
  glScissor(0, 0, 8, 1);
  glClearColor(0.0F, 1.0F, 0.0F, 1.0F);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  const std::vector<std::uint8_t> pixels = target->ReadPixels();
  ASSERT_EQ(pixels.size(), 8U * 4U * 4U);
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[1], 0);
  EXPECT_NEAR(pixels[3], 128, 1) << "alpha is kept";
  // Rows are 8 pixels of 4 bytes, so row 3 starts at byte 96 of 128.
  const std::size_t lastRow = std::size_t{3} * 8 * 4;
  EXPECT_EQ(pixels[lastRow + 0], 0);
  EXPECT_EQ(pixels[lastRow + 1], 255);

  target->Resize(16, 2);
  EXPECT_EQ(target->ReadPixels().size(), 16U * 2U * 4U);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  window->SwapBuffers();
}

TEST(WindowTest, AnImpossibleVideoDriverGivesNullAndOneSentence) {
  WindowOptions options;
  options.hidden = true;
  options.videoDriver = "no-such-video-driver";
  std::string error;
  const auto window = Window::Open(options, error);
  EXPECT_EQ(window, nullptr);
  EXPECT_NE(error.find("No display"), std::string::npos) << error;
  EXPECT_NE(error.find("no-such-video-driver"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";

  // A failed open leaves SDL usable: the next window opens.
  std::string why;
  const auto next = engine::gl::testing::OpenTestWindow(why);
  if (!next) GTEST_SKIP() << "No OpenGL context on this machine: " << why;
  EXPECT_GT(next->drawableWidth(), 0);
}

TEST(WindowTest, GlObjectsFreedAfterTheirWindowDoNotCrash) {
  std::string why;
  auto window = engine::gl::testing::OpenTestWindow(why);
  if (!window) GTEST_SKIP() << "No OpenGL context on this machine: " << why;
  auto target = RenderTarget::Create(4, 4);
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(Window::HasCurrentContext());
  window.reset();  // the wrong order: the context goes first
  EXPECT_FALSE(Window::HasCurrentContext());
  // The target's destructor now runs with no context to call into; getting past this line is the
  // check.
  target.reset();
}

TEST(WindowTest, RenderTargetRefusesAnEmptySize) {
  std::string why;
  const auto window = engine::gl::testing::OpenTestWindow(why);
  if (!window) GTEST_SKIP() << "No OpenGL context on this machine: " << why;
  // A context is open here, so the null is down to the zero width alone.
  EXPECT_EQ(RenderTarget::Create(0, 10), nullptr);
}

}  // namespace
