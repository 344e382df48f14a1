#include "engine/gl/SceneUpscaler.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/RenderTarget.h"
#include "tests/engine/gl/RenderTestWindow.h"

namespace engine::gl::testing {
namespace {

constexpr int kSourceWidth = 30;
constexpr int kSourceHeight = 16;

struct Case {
  SceneUpscaler::Filter filter;
  int width;  // target pixels
  int height;
};

// Paints a rectangle of `target` (GL rows from the bottom) in one colour.
void Paint(const RenderTarget& target, int x, int y, int w, int h, float grey, float alpha) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glClearColor(grey, grey, grey, alpha);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

class SceneUpscalerTest : public ::testing::TestWithParam<Case> {};

// A dark and a light half side by side (opaque below, transparent above) stretched to twice
// its size and from the smallest automatic scale's neighbour (0.6): the edge comes out steeper
// than a plain bilinear stretch of it, no pixel leaves the range of the two greys (no halo),
// and alpha is what was drawn.
TEST_P(SceneUpscalerTest, AnEdgeIsSteeperThanBilinearWithoutAHaloAndKeepsItsAlpha) {
  std::string why;
  const std::unique_ptr<Window> window = OpenTestWindow(why);
  if (!window) GTEST_SKIP() << "No OpenGL context on this machine: " << why;
  const Case c = GetParam();
  const auto source = RenderTarget::Create(kSourceWidth, kSourceHeight);
  const auto scaled = RenderTarget::Create(c.width, c.height);
  const auto bilinear = RenderTarget::Create(c.width, c.height);
  ASSERT_TRUE(source && scaled && bilinear);
  constexpr float kDark = 64.0F / 255.0F;
  constexpr float kLight = 192.0F / 255.0F;
  const int half = kSourceWidth / 2;
  const int rows = kSourceHeight / 2;
  Paint(*source, 0, 0, half, rows, kDark, 1.0F);
  Paint(*source, half, 0, half, rows, kLight, 1.0F);
  Paint(*source, 0, rows, half, rows, kDark, 0.0F);
  Paint(*source, half, rows, half, rows, kLight, 0.0F);

  SceneUpscaler upscaler;
  std::string error;
  ASSERT_TRUE(upscaler.Initialize(error)) << error;
  upscaler.filter() = c.filter;
  upscaler.Draw(source->colorTexture(), kSourceWidth, kSourceHeight, scaled->framebuffer(),
                scaled->width(), scaled->height());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bilinear->framebuffer());
  glBlitFramebuffer(0, 0, kSourceWidth, kSourceHeight, 0, 0, bilinear->width(), bilinear->height(),
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  const std::vector<std::uint8_t> sharp = scaled->ReadPixels();
  const std::vector<std::uint8_t> soft = bilinear->ReadPixels();
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const int width = scaled->width();
  const auto at = [&](const std::vector<std::uint8_t>& p, int x, int y, int channel) {
    return static_cast<int>(p[(static_cast<std::size_t>(y) * width + x) * 4 + channel]);
  };
  int sharpSteps = 0;  // how far each row is from the ideal step, summed
  int softSteps = 0;
  for (int y = 0; y < scaled->height(); ++y) {
    const bool transparent = y < scaled->height() / 2;  // top row first
    for (int x = 0; x < width; ++x) {
      const int v = at(sharp, x, y, 0);
      EXPECT_GE(v, 63) << x << "," << y;
      EXPECT_LE(v, 193) << x << "," << y;
      const int ideal = x < width / 2 ? 64 : 192;
      sharpSteps += std::abs(v - ideal);
      softSteps += std::abs(at(soft, x, y, 0) - ideal);
      if (y < scaled->height() / 2 - 2 || y > scaled->height() / 2 + 1) {
        EXPECT_EQ(at(sharp, x, y, 3), transparent ? 0 : 255) << x << "," << y;
      }
    }
  }
  EXPECT_LT(sharpSteps, softSteps * 9 / 10) << "the edge is steeper than bilinear's";
  EXPECT_GT(sharpSteps, 0) << "and still stretched, not cut";
}

INSTANTIATE_TEST_SUITE_P(
    FiltersAndScales, SceneUpscalerTest,
    ::testing::Values(Case{SceneUpscaler::Filter::kSteep, 2 * kSourceWidth, 2 * kSourceHeight},
                      Case{SceneUpscaler::Filter::kSteep, 50, 27},
                      Case{SceneUpscaler::Filter::kCross, 2 * kSourceWidth, 2 * kSourceHeight},
                      Case{SceneUpscaler::Filter::kCross, 50, 27}));

}  // namespace
}  // namespace engine::gl::testing
