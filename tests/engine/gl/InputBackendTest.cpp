#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/gl/SdlInputBackend.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace {

// SDL events pushed onto SDL's own queue (no window needed) and read by the engine through the
// SDL backend, on a 1280 × 720 screen.
class SdlInputTest : public testing_support::EngineTest {
 protected:
  SdlInputTest() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    auto owned = std::make_unique<engine::gl::SdlInputBackend>();
    backend = owned.get();
    backend->SetWindowSize(1280, 720, 1280, 720);
    engine().Module<engine::InputModule>().SetBackend(std::move(owned));
  }
  ~SdlInputTest() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

  static void Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  }
  // x, y in window pixels from the top left, as SDL gives them.
  static void MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;  // 0..1 of the window, from the top left
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  static void Wheel(float steps) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(steps);
    e.wheel.preciseY = steps;
    SDL_PushEvent(&e);
  }

  // A 200 × 100 button centred on the screen (window point 640, 360), counting its clicks.
  engine::Button& MakeButton() {
    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& go =
        engine::GameObject::CreateWith<engine::RectTransform>("Button", &canvas.transform());
    static_cast<engine::RectTransform&>(go.transform()).SetSizeDelta({200.0F, 100.0F});
    go.AddComponent<engine::Image>();
    auto& button = go.AddComponent<engine::Button>();
    button.onClick().AddUnownedListener([this] { ++clicks; });
    return button;
  }

  engine::gl::SdlInputBackend* backend = nullptr;
  int clicks = 0;
};

TEST_F(SdlInputTest, KeysReachInputHeldTappedAndReleased) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_W);
  Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  Step();
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::kW));
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::kLeftArrow));
  Step();
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::kW));
  EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::kW));
  Key(SDL_KEYUP, SDL_SCANCODE_W);
  // A press and release between two frames is still seen, as down and up in one frame.
  Key(SDL_KEYDOWN, SDL_SCANCODE_R);
  Key(SDL_KEYUP, SDL_SCANCODE_R);
  Step();
  EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::kW));
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::kR));
  EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::kR));
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::kLeftArrow));

  // Focus going elsewhere lets go of what is held: its key-up would never come here.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  Step();
  EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::kLeftArrow));
}

TEST_F(SdlInputTest, FingerTapAndMouseClickEachClickAButtonOnce) {
  MakeButton();
  Step();
  // A finger down and up between two frames, over the button.
  Finger(SDL_FINGERDOWN, 77, 0.5F, 0.5F);
  Finger(SDL_FINGERUP, 77, 0.5F, 0.5F);
  Step();
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 0) << "fingers are numbered from 0";
  EXPECT_EQ(engine::Input::GetTouch(0).type, engine::TouchType::kDirect);
  EXPECT_NEAR(engine::Input::GetTouch(0).position.x, 640.0F, 0.5F);
  EXPECT_NEAR(engine::Input::GetTouch(0).position.y, 360.0F, 0.5F);
  Step(2);
  EXPECT_EQ(clicks, 1);

  // The mouse held over frames is a touch as well; the click still counts once.
  MouseButton(SDL_MOUSEBUTTONDOWN, 650, 350);
  Step();
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, engine::gl::SdlInputBackend::kMouseFingerId);
  EXPECT_EQ(engine::Input::GetTouch(0).type, engine::TouchType::kMouse) << "no real finger";
  EXPECT_TRUE(engine::Input::GetMouseButton(0));
  EXPECT_NEAR(engine::Input::mousePosition().y, 370.0F, 0.5F) << "from the bottom";
  MouseButton(SDL_MOUSEBUTTONUP, 650, 350);
  Step(2);
  EXPECT_EQ(clicks, 2);

  // A quick click inside one frame.
  MouseButton(SDL_MOUSEBUTTONDOWN, 600, 380);
  MouseButton(SDL_MOUSEBUTTONUP, 600, 380);
  Step(2);
  EXPECT_EQ(clicks, 3);
}

TEST_F(SdlInputTest, WheelPlaysAPinchThatNeverClicks) {
  MakeButton();
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 640;
  move.motion.y = 360;
  SDL_PushEvent(&move);
  Step();
  Wheel(1.0F);
  Step();
  EXPECT_FLOAT_EQ(engine::Input::mouseScrollDelta().y, 1.0F);
  ASSERT_EQ(engine::Input::touchCount(), 2);
  const float before =
      engine::Input::GetTouch(1).position.x - engine::Input::GetTouch(0).position.x;
  Step();
  ASSERT_EQ(engine::Input::touchCount(), 2);
  const float after = engine::Input::GetTouch(1).position.x - engine::Input::GetTouch(0).position.x;
  EXPECT_GT(after, before) << "wheel up spreads the fingers (zoom in)";
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::kMoved);
  EXPECT_EQ(engine::Input::GetTouch(0).type, engine::TouchType::kMouse);
  EXPECT_EQ(engine::Input::GetTouch(1).type, engine::TouchType::kMouse);
  Step(3);
  EXPECT_EQ(engine::Input::touchCount(), 0);
  EXPECT_EQ(clicks, 0) << "the pinch fingers drag, so the button under them is not clicked";
}

// What an overlay takes does not reach the game; releases always do, so nothing stays held.
TEST_F(SdlInputTest, CapturedPressesStayFromTheGameButReleasesPass) {
  bool overlayWants = false;
  backend->SetCapture([&overlayWants](const SDL_Event&) { return overlayWants; });
  Key(SDL_KEYDOWN, SDL_SCANCODE_A);
  Step();
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::kA));
  overlayWants = true;
  Key(SDL_KEYDOWN, SDL_SCANCODE_B);
  MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
  Key(SDL_KEYUP, SDL_SCANCODE_A);
  Step();
  EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::kB));
  EXPECT_FALSE(engine::Input::GetMouseButton(0));
  EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::kA)) << "the release went through";
  EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::kA));
}

TEST_F(SdlInputTest, ResizeSetsTheScreenAndScalesPointerPositions) {
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resize.window.data1 = 800;
  resize.window.data2 = 600;
  SDL_PushEvent(&resize);
  Step();
  EXPECT_EQ(engine::Platform::screen().width, 800);
  EXPECT_EQ(engine::Platform::screen().height, 600);
  // A high-density screen: the drawable has twice the window's pixels.
  backend->SetWindowSize(800, 600, 1600, 1200);
  MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100);
  Step();
  EXPECT_NEAR(engine::Input::mousePosition().x, 200.0F, 0.5F);
  EXPECT_NEAR(engine::Input::mousePosition().y, 1000.0F, 0.5F);

  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  SDL_PushEvent(&leave);
  MouseButton(SDL_MOUSEBUTTONUP, 100, 100);
  Step();
  EXPECT_FALSE(engine::Input::mousePresent()) << "the pointer left the window";

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(backend->quitRequested());
  Step();
  EXPECT_TRUE(backend->quitRequested());
}

}  // namespace
