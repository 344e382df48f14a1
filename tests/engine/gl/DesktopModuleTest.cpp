/*
 * Runs the desktop module with a real SDL window on an offscreen driver and checks what it draws
 * and how it answers window events. SetUp opens the window and builds a small scene; the tests
 * then change the window or push SDL events, call Step to let the module take them in, and read
 * back pixels or state. Nothing pushed is expected to show before a Step, and a resize needs more
 * than one.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DisplaySettings.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/gl/DebugOverlay.h"
#include "engine/gl/DesktopModule.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace {

// The desktop module on Mesa's offscreen driver: a blue camera clear, a UI square on top.
class DesktopModuleTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    engine::gl::WindowOptions options;
    options.videoDriver = "offscreen";
    options.width = 640;
    options.height = 360;
    options.vsync = false;
    // The engine owns the module; the fixture only borrows this pointer.
    desktop = &engine().Module<engine::gl::DesktopModule>();
    std::string error;
    ASSERT_TRUE(desktop->Open(options, error)) << error;

    engine::GameObject& cam = engine::GameObject::Create("Camera");
    cam.tag = engine::Camera::kMainCameraTag;
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.clearFlags = engine::CameraClearFlags::kSolidColor;
    camera.backgroundColor = engine::Color::Blue();
    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& square =
        engine::GameObject::CreateWith<engine::RectTransform>("Square", &canvas.transform());
    auto& rt = static_cast<engine::RectTransform&>(square.transform());
    // With both anchors on the canvas's bottom left corner the size delta is the full size, and
    // the pivot at the same corner makes the square grow up and to the right from pixel (0, 0).
    rt.SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
    rt.SetPivot({0.0F, 0.0F});
    rt.SetSizeDelta({300.0F, 300.0F});  // reference pixels: 100 screen pixels at 640 × 360
    square.AddComponent<engine::Image>().color() = engine::Color::Red();
  }

  // Pixel (x, y) from the bottom left of the last frame.
  std::vector<int> At(int x, int y) {
    int w = 0;
    int h = 0;
    const std::vector<std::uint8_t> pixels = desktop->ReadPixels(w, h);
    // ReadPixels gives the top row first with four bytes per pixel, so y is flipped: at 640 × 360,
    // At(50, 50) reads row 309 and starts at byte (309 × 640 + 50) × 4 = 791240. The index is not
    // checked, so x and y must lie inside the frame.
    const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // Queues a full key press, down then up, so both are waiting when the next Step runs.
  static void Key(SDL_Scancode code) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = code;
      SDL_PushEvent(&e);
    }
  }

  engine::gl::DesktopModule* desktop = nullptr;
};

TEST_F(DesktopModuleTest, DrawsSceneThenUiIntoTheFrameAndFollowsResizes) {
  Step();
  EXPECT_EQ(desktop->framesRendered(), 1);
  EXPECT_EQ(engine::Platform::screen().width, 640);
  EXPECT_EQ(At(50, 50), (std::vector<int>{255, 0, 0})) << "the UI over the scene";
  EXPECT_EQ(At(400, 200), (std::vector<int>{0, 0, 255})) << "the camera's clear";

  SDL_SetWindowSize(desktop->window()->sdlWindow(), 1280, 720);
  // Resizing the SDL window does not touch the module directly; the new size reaches it as an
  // event, hence a second frame before checking.
  Step(2);
  int w = 0;
  int h = 0;
  desktop->ReadPixels(w, h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(engine::Platform::screen().height, 720);
  // The canvas scale went from 1/3 to 2/3, so 300 reference pixels now cover 200. Pixel 190 would
  // have been outside the old 100-pixel square, and 210 is just outside the new one.
  EXPECT_EQ(At(190, 190), (std::vector<int>{255, 0, 0})) << "200 px square at 1280 × 720";
  EXPECT_EQ(At(210, 100), (std::vector<int>{0, 0, 255}));

  const std::string path = dataDir().str() + "/frame.png";
  std::string error;
  EXPECT_TRUE(desktop->SaveScreenshot(path, error)) << error;

  // Closing the window asks the run to end (the loop then shuts the engine down).
  EXPECT_FALSE(desktop->quitRequested());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  // The event names the module's own window, as a real close from the window system would.
  close.window.windowID = SDL_GetWindowID(desktop->window()->sdlWindow());
  SDL_PushEvent(&close);
  Step();
  EXPECT_TRUE(desktop->quitRequested());
}

TEST_F(DesktopModuleTest, WindowFocusChangesAreReportedInOrder) {
  std::vector<bool> seen;
  desktop->onFocusChanged = [&seen](bool focused) { seen.push_back(focused); };
  // Both events are queued before a single Step, so the callback must run once for each, in queue
  // order, and not just report the final state.
  for (const auto kind : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = static_cast<Uint8>(kind);
    focus.window.windowID = SDL_GetWindowID(desktop->window()->sdlWindow());
    SDL_PushEvent(&focus);
  }
  Step();
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  // The callback holds a reference to the local vector, so it is removed before that vector goes
  // away; the module outlives this function.
  desktop->onFocusChanged = nullptr;
}

TEST_F(DesktopModuleTest, F2OpensTheFrameTimesWithComponentTimingAndF11TogglesFullscreen) {
  ASSERT_NE(desktop->overlay(), nullptr);
  ASSERT_TRUE(desktop->overlay()->initialized());
  Step();
  // Component timing is tied to the overlay: off at first, on while the frame times are open, and
  // off again once they close.
  EXPECT_FALSE(engine().componentTiming());
  Key(SDL_SCANCODE_F2);
  Step(3);
  EXPECT_TRUE(desktop->overlay()->frameTimesOpen());
  EXPECT_TRUE(engine().componentTiming()) << "the overlay shows the costliest components";
  EXPECT_EQ(At(400, 200), (std::vector<int>{0, 0, 255})) << "the overlay is not in the frame";
  Key(SDL_SCANCODE_F2);
  Step();
  EXPECT_FALSE(desktop->overlay()->frameTimesOpen());
  EXPECT_FALSE(engine().componentTiming());

  Key(SDL_SCANCODE_F11);
  Step();
  EXPECT_TRUE(desktop->window()->fullscreen());
  Key(SDL_SCANCODE_F11);
  Step();
  EXPECT_FALSE(desktop->window()->fullscreen());
}

}  // namespace

namespace {

// The options' window wish reaches the window at the next frame, once: a size the player
// drags afterwards is kept until the next wish.
TEST_F(DesktopModuleTest, ADisplayWishIsAppliedOnceAtTheNextFrame) {
  // A copy, because Current() returns a reference to settings shared beyond this test; the last
  // line writes them back.
  const engine::DisplaySettings before = engine::DisplaySettings::Current();
  engine::DisplaySettings wish;
  wish.width = 800;
  wish.height = 450;
  wish.vsync = false;
  engine::DisplaySettings::Request(wish);
  Step();
  Step();  // the resize event comes back through SDL's queue
  EXPECT_EQ(desktop->window()->drawableWidth(), 800);
  EXPECT_EQ(desktop->window()->drawableHeight(), 450);
  EXPECT_EQ(engine::Platform::screen().width, 800);
  EXPECT_FALSE(desktop->vsyncActive());

  SDL_SetWindowSize(desktop->window()->sdlWindow(), 700, 400);  // dragged by the player
  // Several frames give a wish that was still pending the chance to pull the window back to 800,
  // which would fail the check below.
  Step(3);
  EXPECT_EQ(desktop->window()->drawableWidth(), 700) << "an applied wish is not applied again";
  engine::DisplaySettings::Current() = before;
}

}  // namespace

namespace {

// A test (or tool) that plugs its own input in over the window's: asking whether the window
// wants to quit must not read the backend the input module has freed.
TEST_F(DesktopModuleTest, QuitIsNotReadFromAReplacedInputBackend) {
  // The input module takes ownership of the new backend, so the module under test must notice that
  // its own is no longer in use.
  engine().Module<engine::InputModule>().SetBackend(
      std::make_unique<engine::ScriptedInputBackend>());
  EXPECT_FALSE(desktop->quitRequested());
}

}  // namespace
