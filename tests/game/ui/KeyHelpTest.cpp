/*
 * Checks a help line whose {action} placeholders are filled with key names, and whose template
 * depends on the device last used. The single test puts a Text and a KeyHelp on one object,
 * changes a binding or sends scripted input, then steps a frame before reading the text again.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/KeyHelp.h"
#include "tests/support/EngineFixture.h"

namespace {

class KeyHelpTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    engine::KeyBindings::Current() = engine::KeyBindings::Defaults();
    EngineTest::TearDown();
  }
};

// The HUD's help names the player's keys, and the pad's buttons while the pad is in use.
TEST_F(KeyHelpTest, FollowsTheBindingsAndSwitchesToThePadWhileItIsInUse) {
  engine::GameObject& object = engine::GameObject::CreateWith<engine::RectTransform>("Help");
  auto& text = object.AddComponent<engine::Text>();
  auto& help = object.AddComponent<game::KeyHelp>();
  help.label = engine::Ref<engine::Text>(text);
  // No action is called nope, so that placeholder must come through unchanged instead of
  // vanishing.
  help.keyboard = "{throttle}{steer_left}{brake}{steer_right}: dirigir  {pause}: pausa  {nope}";
  help.pad = "LS: dirigir  Start: pausa";
  Step();
  EXPECT_EQ(text.text(), "WASD: dirigir  Esc: pausa  {nope}");
  ASSERT_FALSE(
      engine::KeyBindings::Current().Bind(engine::DriveAction::kThrottle, 0, engine::KeyCode::kI));
  Step();
  EXPECT_EQ(text.text(), "IASD: dirigir  Esc: pausa  {nope}");

  engine::ScriptedInputBackend& script = engine::Input::Script();
  script.ConnectPad();
  Step();
  EXPECT_EQ(text.text(), "IASD: dirigir  Esc: pausa  {nope}") << "plugged in, not yet used";
  script.TapPadButton(engine::PadButton::kA);
  Step();
  EXPECT_EQ(text.text(), "LS: dirigir  Start: pausa");
  // W lost its binding above, yet tapping it still brings the keyboard text back.
  script.TapKey(engine::KeyCode::kW);
  Step();
  EXPECT_EQ(text.text(), "IASD: dirigir  Esc: pausa  {nope}");
}

}  // namespace
