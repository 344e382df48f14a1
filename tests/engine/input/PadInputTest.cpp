/*
 * Drives a scripted pad frame by frame and checks what Input reports: stick and trigger values,
 * button edges, and whether the pad or the keyboard and mouse was used last. Changes made on the
 * script are read through Input after the next Step(), so the order is change, step, check. Rumble
 * goes the other way, from Input to the script, and is there at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Input;
using engine::PadAxis;
using engine::PadButton;

class PadInputTest : public testing_support::EngineTest {
 protected:
  engine::ScriptedInputBackend& script = Input::Script();
};

TEST_F(PadInputTest, SticksLoseTheirDeadZoneAndTriggersStayInRange) {
  script.ConnectPad();
  struct Case {
    PadAxis axis;
    float raw;
    float read;
  };
  constexpr float kDead = engine::kPadStickDeadZone;
  // What is left of a stick's travel beyond the dead zone d is stretched back to 0..1: halfway, at
  // (1 + d) / 2, the result is ((1 + d) / 2 - d) / (1 - d) = 0.5. Values past the end are clamped,
  // NAN reads as rest, and triggers have no dead zone, so 0.05 passes unchanged.
  for (const Case c :
       {Case{PadAxis::kLeftX, kDead * 0.9F, 0.0F}, Case{PadAxis::kLeftX, -kDead, 0.0F},
        Case{PadAxis::kLeftX, 1.0F, 1.0F}, Case{PadAxis::kRightY, -1.0F, -1.0F},
        Case{PadAxis::kLeftX, (1.0F + kDead) / 2.0F, 0.5F}, Case{PadAxis::kRightX, 1.7F, 1.0F},
        Case{PadAxis::kLeftY, NAN, 0.0F}, Case{PadAxis::kRightTrigger, 0.05F, 0.05F},
        Case{PadAxis::kLeftTrigger, -0.3F, 0.0F}}) {
    SCOPED_TRACE(static_cast<int>(c.axis));
    SCOPED_TRACE(c.raw);
    script.SetPadAxis(c.axis, c.raw);
    Step();
    EXPECT_NEAR(Input::GetPadAxis(c.axis), c.read, 1e-5F);
  }
  // The loop left kRightY at -1, so the zero read below comes from unplugging.
  script.DisconnectPad();
  Step();
  EXPECT_FALSE(Input::padConnected());
  EXPECT_EQ(Input::GetPadAxis(PadAxis::kRightY), 0.0F) << "an unplugged pad reads at rest";
}

TEST_F(PadInputTest, ButtonsGoDownAndUpAndATapInsideAFrameIsSeen) {
  script.ConnectPad();
  script.PressPadButton(PadButton::kA);
  Step();
  EXPECT_TRUE(Input::GetPadButtonDown(PadButton::kA));
  EXPECT_TRUE(Input::GetPadButton(PadButton::kA));
  Step();
  EXPECT_FALSE(Input::GetPadButtonDown(PadButton::kA));
  EXPECT_TRUE(Input::GetPadButton(PadButton::kA));
  script.ReleasePadButton(PadButton::kA);
  Step();
  EXPECT_TRUE(Input::GetPadButtonUp(PadButton::kA));
  // A tap is pressed and released within one frame, so both edges are reported while the button
  // does not count as held.
  script.TapPadButton(PadButton::kDpadDown);
  Step();
  EXPECT_TRUE(Input::GetPadButtonDown(PadButton::kDpadDown));
  EXPECT_TRUE(Input::GetPadButtonUp(PadButton::kDpadDown));
  EXPECT_FALSE(Input::GetPadButton(PadButton::kDpadDown));
  // Unplugging while a button is held lets go of it.
  script.PressPadButton(PadButton::kB);
  Step();
  script.DisconnectPad();
  Step();
  EXPECT_TRUE(Input::GetPadButtonUp(PadButton::kB));
  EXPECT_THROW(script.PressPadButton(PadButton::kB), std::logic_error);
}

TEST_F(PadInputTest, ThePadIsInUseUntilTheKeyboardOrMouseIsTouched) {
  EXPECT_FALSE(Input::usingPad());
  script.ConnectPad();
  Step();
  EXPECT_FALSE(Input::usingPad()) << "plugged in but not touched";
  script.SetPadAxis(PadAxis::kLeftX, 0.05F);  // resting off centre
  Step();
  EXPECT_FALSE(Input::usingPad());
  script.TapPadButton(PadButton::kStart);
  Step();
  EXPECT_TRUE(Input::usingPad());
  Step(5);
  EXPECT_TRUE(Input::usingPad()) << "stays while nothing else is touched";
  script.TapKey(engine::KeyCode::kW);
  Step();
  EXPECT_FALSE(Input::usingPad());
  // A pulled trigger takes over from the keyboard just as a button does.
  script.SetPadAxis(PadAxis::kRightTrigger, 0.8F);
  Step();
  EXPECT_TRUE(Input::usingPad());
  script.SetMousePosition({300.0F, 200.0F});
  Step();
  EXPECT_FALSE(Input::usingPad());
}

TEST_F(PadInputTest, RumbleReachesTheBackendClamped) {
  script.ConnectPad();
  // Three frames first, so that the frame recorded with the rumble differs from a counter still at
  // zero.
  Step(3);
  // Each argument is out of range: 1.5 becomes 1, and -0.2 and -10 become 0.
  Input::Rumble(1.5F, -0.2F, -10);
  EXPECT_EQ(script.rumbleCount(), 1);
  EXPECT_EQ(script.lastRumble().low, 1.0F);
  EXPECT_EQ(script.lastRumble().high, 0.0F);
  EXPECT_EQ(script.lastRumble().milliseconds, 0);
  EXPECT_EQ(script.lastRumble().frame, 3);
}

}  // namespace
