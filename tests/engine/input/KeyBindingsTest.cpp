/*
 * Checks the table that ties each driving action to two key slots: which rebinds are accepted or
 * refused, how the table is written to text and read back, and how pressed keys reach actions
 * through it. The first three tests work on KeyBindings values of their own and need no frames.
 * The fixture test uses the shared KeyBindings::Current() and the scripted input, where a key
 * change shows in the queries after the next Step().
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/ScriptedInputBackend.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::DriveAction;
using engine::KeyBindings;
using engine::KeyCode;

TEST(KeyBindingsTest, ChangedBindingsSurviveTheTextRoundTrip) {
  KeyBindings keys = KeyBindings::Defaults();
  // Bind returns the refusal, if there is one, so false means the key was accepted. Only slot 0
  // changes here and Up stays in slot 1, hence "throttle=I,Up" in the text.
  ASSERT_FALSE(keys.Bind(DriveAction::kThrottle, 0, KeyCode::kI));
  ASSERT_FALSE(keys.Bind(DriveAction::kSteerLeft, 1, KeyCode::kNone));  // second key cleared
  ASSERT_FALSE(keys.Bind(DriveAction::kBoost, 1, KeyCode::kRightShift));
  const std::string text = keys.Serialize();
  EXPECT_NE(text.find("throttle=I,Up"), std::string::npos) << text;
  const std::optional<KeyBindings> back = KeyBindings::Parse(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(*back, keys);
  EXPECT_EQ(back->Get(DriveAction::kSteerLeft, 1), KeyCode::kNone);
  EXPECT_EQ(KeyBindings::Parse(KeyBindings::Defaults().Serialize()), KeyBindings::Defaults());
}

TEST(KeyBindingsTest, AKeyAnotherActionHoldsIsRefusedAndNamesThatAction) {
  KeyBindings keys = KeyBindings::Defaults();
  const KeyBindings before = keys;
  const std::optional<std::string> refusal = keys.Bind(DriveAction::kThrottle, 0, KeyCode::kS);
  ASSERT_TRUE(refusal.has_value());
  // S is the brake's key in the defaults, and "Frear" is the name the refusal gives that action.
  EXPECT_NE(refusal->find("Frear"), std::string::npos) << *refusal;
  EXPECT_EQ(keys, before) << "a refused key changes nothing";

  struct Case {
    const char* what;
    DriveAction action;
    int slot;
    KeyCode key;
  };
  for (const Case c :
       {Case{"the action's own other key", DriveAction::kThrottle, 0, KeyCode::kUpArrow},
        Case{"a key the window keeps", DriveAction::kMap, 0, KeyCode::kF11},
        Case{"an empty first key", DriveAction::kPause, 0, KeyCode::kNone},
        Case{"a slot that does not exist", DriveAction::kPause, 2, KeyCode::kP},
        Case{"not a key", DriveAction::kPause, 1, KeyCode::kCount}}) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(keys.Bind(c.action, c.slot, c.key).has_value());
    EXPECT_EQ(keys, before);
  }
  // Giving an action the key it already has, or a free one, is fine.
  EXPECT_FALSE(keys.Bind(DriveAction::kBrake, 0, KeyCode::kS));
  EXPECT_FALSE(keys.Bind(DriveAction::kPause, 1, KeyCode::kP));
  EXPECT_EQ(keys.ActionOf(KeyCode::kP), DriveAction::kPause);
}

TEST(KeyBindingsTest, TextsThatWouldBreakTheControlsAreRefused) {
  const std::string good = KeyBindings::Defaults().Serialize();
  // The searched text must occur in the default table: with npos as the position, replace would
  // throw std::out_of_range.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  // The first seven texts each make one edit to the default table, which parses when left alone,
  // so the edit is what causes the refusal.
  for (const Case& c :
       {Case{"a key used twice", replaced("map=M,", "map=W,")},
        Case{"an unknown key", replaced("map=M,", "map=Banana,")},
        Case{"an unknown action", replaced("map=M,", "fly=M,")},
        Case{"an action missing", replaced(";map=M,", ";")},
        Case{"an action twice", good + ";map=M,"},
        Case{"an empty first key", replaced("map=M,", "map=,")},
        Case{"a reserved key", replaced("map=M,", "map=F2,")},
        Case{"no separators", std::string("throttle")}, Case{"nothing", std::string()}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(KeyBindings::Parse(c.text).has_value()) << c.text;
  }
}

class KeyBindingsInputTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    // Current() outlives the test, so a rebind left in it would change the keys for tests that run
    // later.
    KeyBindings::Current() = KeyBindings::Defaults();
    EngineTest::TearDown();
  }
  engine::ScriptedInputBackend& script = engine::Input::Script();
};

TEST_F(KeyBindingsInputTest, ActionsFollowTheirKeysAfterARebind) {
  KeyBindings& keys = KeyBindings::Current();
  ASSERT_FALSE(keys.Bind(DriveAction::kHandbrake, 0, KeyCode::kB));
  script.PressKey(KeyCode::kSpace);
  Step();
  EXPECT_FALSE(keys.Held(DriveAction::kHandbrake)) << "the old key no longer brakes";
  script.PressKey(KeyCode::kB);
  Step();
  EXPECT_TRUE(keys.Held(DriveAction::kHandbrake));
  // Down lasts one frame and Held as long as the key: B is not released before the next Step(),
  // yet Down is false by then.
  EXPECT_TRUE(keys.Down(DriveAction::kHandbrake));
  Step();
  EXPECT_FALSE(keys.Down(DriveAction::kHandbrake));
  // Space and B are both still pressed here.
  script.ReleaseAll();
  script.TapKey(KeyCode::kUpArrow);  // the second key counts as well
  Step();
  EXPECT_TRUE(keys.Down(DriveAction::kThrottle));
}

}  // namespace
