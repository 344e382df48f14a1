/*
 * Checks that a capture becomes a PNG with alpha 0 where nothing is drawn and 255 on the object,
 * and that a request which cannot be met returns false, with the reason both in `error` and in the
 * log. Two tests use the fixture's working renderer, the last one a renderer without a context in
 * a headless engine of its own.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <string>

#include "services/TransparentCapture.h"
#include "tests/engine/gl/RenderTestScene.h"

namespace engine::gl::testing {
namespace {

using CaptureTest = RenderSceneTest;

TEST_F(CaptureTest, BackgroundIsTransparentAndTheObjectOpaque) {
  Camera& camera = AddCamera({0, 0, -4}, {0, 0, 0});
  camera.clearFlags = CameraClearFlags::kSkybox;  // a player's view: the sky behind the car
  AddSun({50, -30, 0});
  AddBox({0, 0, 0}, {1.5F, 1.5F, 1.5F}, Color::Red());
  Step();

  const std::string path =
      (std::filesystem::temp_directory_path() / "corvantel_capture_test.png").string();
  services::TransparentCapture capture(*renderer_);
  std::string error;
  ASSERT_TRUE(capture.CaptureToPng(camera, 64, 48, path, error)) << error;
  EXPECT_EQ(camera.clearFlags, CameraClearFlags::kSkybox) << "the camera is left as it was";

  int w = 0;
  int h = 0;
  int channels = 0;
  // The 4 asks for RGBA whatever the file holds, so alpha is at index 3 and a pixel is 4 bytes
  // wide.
  stbi_uc* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 48);
  const auto pixel = [&](int x, int y) {
    return png + (static_cast<std::ptrdiff_t>(y) * w + x) * 4;
  };
  // One pixel in from two opposite corners, well away from the box in the middle.
  EXPECT_EQ(pixel(1, 1)[3], 0) << "background";
  EXPECT_EQ(pixel(w - 2, h - 2)[3], 0) << "background";
  EXPECT_EQ(pixel(w / 2, h / 2)[3], 255) << "object";
  // A loose bound, as lighting changes the exact red.
  EXPECT_GT(pixel(w / 2, h / 2)[0], 120) << "the object keeps its colour";
  stbi_image_free(png);
  std::filesystem::remove(path);
}

TEST_F(CaptureTest, RefusesAnEmptySizeWithOneLoggedError) {
  Camera& camera = AddCamera({0, 0, -4}, {0, 0, 0});
  services::TransparentCapture capture(*renderer_);
  std::string error;
  EXPECT_FALSE(capture.CaptureToPng(camera, 0, 48, "/tmp/never.png", error));
  EXPECT_NE(error.find("positive size"), std::string::npos) << error;
  // Exactly one entry: the failure must not be logged again on its way out.
  EXPECT_EQ(log().Count("positive size"), 1);
}

TEST(CaptureWithoutGlTest, NoContextIsAnErrorNotACrash) {
  testing_support::HeadlessEngine host;
  GameObject& object = GameObject::Create("Camera");
  Camera& camera = object.AddComponent<Camera>();
  SceneRenderer renderer;  // never initialised: there is no context
  services::TransparentCapture capture(renderer);
  std::string error;
  EXPECT_FALSE(capture.CaptureToPng(camera, 64, 48, "/tmp/never.png", error));
  EXPECT_NE(error.find("OpenGL context"), std::string::npos) << error;
  EXPECT_TRUE(host.log().Contains(LogLevel::kError, "OpenGL context"));
}

}  // namespace
}  // namespace engine::gl::testing
