/*
 * Drives the input system from a scripted backend and checks what game code sees through the
 * static Input queries. A test queues presses, moves or text on the script, calls Step to run a
 * frame, then queries the outcome of that frame. Key and button edges and scroll last one frame,
 * while touches carry a phase that changes from frame to frame. The last test swaps in a backend
 * of its own to show that the queries do not depend on the script.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInputBackend.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

class InputTest : public testing_support::EngineTest {
 protected:
  // Bound once, when the fixture is built; it does not follow a backend that a test installs
  // later.
  engine::ScriptedInputBackend& script = Input::Script();
};

struct KeyView {
  bool down;
  bool held;
  bool up;
};

// The braces fill KeyView in declaration order, so these calls must keep the order down, held, up.
KeyView Key(KeyCode key) {
  return {Input::GetKeyDown(key), Input::GetKey(key), Input::GetKeyUp(key)};
}

void ExpectKey(KeyCode key, KeyView expected, const char* when) {
  const KeyView seen = Key(key);
  EXPECT_EQ(seen.down, expected.down) << when;
  EXPECT_EQ(seen.held, expected.held) << when;
  EXPECT_EQ(seen.up, expected.up) << when;
}

TEST_F(InputTest, KeysGoDownAreHeldAndComeUpOnce) {
  script.PressKey(KeyCode::kSpace);
  Step();
  ExpectKey(KeyCode::kSpace, {true, true, false}, "pressed");
  Step();
  ExpectKey(KeyCode::kSpace, {false, true, false}, "held");
  script.ReleaseKey(KeyCode::kSpace);
  Step();
  ExpectKey(KeyCode::kSpace, {false, false, true}, "released");
  Step();
  ExpectKey(KeyCode::kSpace, {false, false, false}, "idle");
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, TapWithinOneFrameIsSeenAsDownAndUp) {
  script.TapKey(KeyCode::kEscape);
  Step();
  // Press and release both fall before the Step, so both edges show in one frame while the key no
  // longer counts as held.
  ExpectKey(KeyCode::kEscape, {true, false, true}, "tapped");
  EXPECT_TRUE(Input::anyKeyDown());
  Step();
  ExpectKey(KeyCode::kEscape, {false, false, false}, "next frame");
}

TEST_F(InputTest, MouseButtonsPositionAndScroll) {
  script.SetMousePosition({100, 200});
  script.PressMouseButton(0);
  script.Scroll({0, 2});
  Step();
  EXPECT_EQ(Input::mousePosition(), (Vector2{100, 200}));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 2}));
  script.ReleaseMouseButton(0);
  Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // Scroll is a per-frame delta: with no new Scroll call it drops back to zero.
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2::Zero());
  EXPECT_THROW(Input::GetMouseButton(3), std::out_of_range);
  EXPECT_THROW(Input::GetMouseButton(-1), std::out_of_range);
}

TEST_F(InputTest, TouchesReportPhasesAndMovementPerFrame) {
  script.TouchDown(7, {10, 10});
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::kBegan);

  script.TouchMove(7, {25, 4});
  script.TouchDown(8, {300, 300});
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::kMoved);
  // Current minus previous position: 25 - 10 = 15 and 4 - 10 = -6.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{15, -6}));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::kBegan);

  script.TouchUp(7);
  Step();
  // A lifted finger is still reported for this one frame, as kEnded at its last position, after
  // the finger that is still down. Indices therefore shift: finger 8 moves from 1 to 0, so a touch
  // is followed across frames by fingerId, not by index.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 8);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::kStationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::Zero());
  EXPECT_EQ(Input::GetTouch(1).fingerId, 7);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::kEnded);
  EXPECT_EQ(Input::GetTouch(1).position, (Vector2{25, 4}));

  script.CancelTouch(8);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::kCanceled);
  Step();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
  EXPECT_THROW(script.TouchMove(9, {1, 1}), std::invalid_argument);
}

TEST_F(InputTest, FingerTappedWithinOneFrameBeginsAndThenEnds) {
  script.TouchDown(2, {50, 50});
  Step();
  script.TouchDown(4, {10, 10});
  script.TouchMove(4, {12, 10});
  script.TouchUp(4);
  script.TouchDown(5, {90, 90});
  script.CancelTouch(5);  // taken away before a frame saw it: never reported
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 4);
  // A touch holds a single phase, so a tap inside one frame is spread over two: kBegan now,
  // already at the moved position (12, 10), and kEnded on the next Step. Finger 4 is gone on the
  // one after.
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::kBegan);
  EXPECT_EQ(Input::GetTouch(1).position, (Vector2{12, 10}));
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 4);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::kEnded);
  EXPECT_EQ(Input::GetTouch(1).position, (Vector2{12, 10}));
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::kStationary);
}

TEST_F(InputTest, KeyboardAxesEaseInSnapOnReversalAndRawJumps) {
  script.PressKey(KeyCode::kD);
  Step(10);  // a sixth of a second at 3 units a second
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5F, 1e-3F);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0F);
  // Ten frames gave 10/60 s * 3 = 0.5; thirty more would add 1.5, so this shows that the axis
  // stops at 1.
  Step(30);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0F);

  script.ReleaseKey(KeyCode::kD);
  script.PressKey(KeyCode::kLeftArrow);
  // Five frames at 3 units a second move the axis by 0.25. Easing down from 1 would have given
  // 0.75 instead.
  Step(5);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.25F, 1e-3F);  // from 0, not from 1

  script.PressKey(KeyCode::kW);
  script.PressKey(KeyCode::kS);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0F);
  EXPECT_THROW(Input::GetAxis("Jump"), std::invalid_argument);
}

TEST_F(InputTest, ScriptedActionsRunOnTheirFrameAndTextLastsOneFrame) {
  std::vector<long long> downFrames;
  script.At(3, [](engine::ScriptedInputBackend& s) {
    s.PressKey(KeyCode::kReturn);
    s.TypeText("olá");
  });
  script.At(5, [](engine::ScriptedInputBackend& s) { s.ReleaseKey(KeyCode::kReturn); });
  // An action set for frame 3 runs before that frame's input is settled, since the same Step
  // already reports the key down.
  for (int frame = 1; frame <= 6; ++frame) {
    Step();
    if (Input::GetKeyDown(KeyCode::kReturn)) downFrames.push_back(frame);
    if (frame == 3) {
      EXPECT_EQ(Input::inputString(), "olá");
    }
    if (frame == 4) {
      EXPECT_EQ(Input::inputString(), "");
    }
    if (frame == 5) {
      EXPECT_TRUE(Input::GetKeyUp(KeyCode::kReturn));
    }
  }
  EXPECT_EQ(downFrames, std::vector<long long>{3});
}

// A backend of another kind (the desktop one will be like this) plugs in.
class HeldSpaceBackend final : public engine::InputBackend {
 public:
  void Sample(engine::InputSample& sample, std::int64_t) override {
    // Only the held state is set; the press edge asserted below is worked out by the code that
    // reads the sample.
    sample.keys.set(static_cast<std::size_t>(KeyCode::kSpace));
    sample.mousePosition = {5, 6};
  }
};

TEST_F(InputTest, AnyBackendCanBePluggedIn) {
  engine().Module<engine::InputModule>().SetBackend(std::make_unique<HeldSpaceBackend>());
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::kSpace));
  EXPECT_EQ(Input::mousePosition(), (Vector2{5, 6}));
  // Script() is valid only while the scripted backend is installed.
  EXPECT_THROW(Input::Script(), std::logic_error);
}

}  // namespace
