#include <gtest/gtest.h>

#include "content/gameplay/TouchControls.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/input/Touch.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::TouchType;

// The drive's pads, the keyboard's help and the minimap the pads lift.
class TouchControlsTest : public testing_support::EngineTest {
 protected:
  TouchControlsTest() {
    engine::GameObject& padsObject = engine::GameObject::Create("TouchPads");
    padsObject.SetActive(false);
    hint = &engine::GameObject::Create("KeyHint");
    minimap = &static_cast<engine::RectTransform&>(
        engine::GameObject::CreateWith<engine::RectTransform>("Minimap").transform());
    minimap->SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
    controls = &engine::GameObject::Create("Controls").AddComponent<content::TouchControls>();
    controls->pads = engine::Ref<engine::GameObject>(padsObject);
    controls->keyHint = engine::Ref<engine::GameObject>(*hint);
    controls->lifts.push_back({engine::Ref<engine::RectTransform>(*minimap), {0.0F, 0.37F}});
    pads = &padsObject;
    Step();
  }

  engine::ScriptedInputBackend& input = engine::Input::Script();
  content::TouchControls* controls = nullptr;
  engine::GameObject* pads = nullptr;
  engine::GameObject* hint = nullptr;
  engine::RectTransform* minimap = nullptr;
};

TEST_F(TouchControlsTest, TheMouseNeverShowsThePadsAFingerShowsThemUntilItHasBeenAwayAWhile) {
  // A desktop drag and a wheel pinch arrive as touches made by the mouse.
  input.TouchDown(100, {640.0F, 360.0F}, TouchType::kMouse);
  for (int i = 0; i < 30; ++i) {
    input.TouchMove(100, {640.0F + static_cast<float>(i) * 5.0F, 360.0F});
    Step();
  }
  input.TouchUp(100);
  Step(2);
  EXPECT_FALSE(pads->activeSelf()) << "a mouse drag shows no pedals";
  EXPECT_TRUE(hint->activeSelf());

  // A thumb on the screen: the pads show and the minimap moves above it.
  input.TouchDown(0, {1200.0F, 60.0F});
  Step();
  EXPECT_TRUE(pads->activeSelf());
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_EQ(minimap->anchorMin(), (engine::Vector2{0.0F, 0.37F}));
  StepSeconds(8.0);  // held: they stay
  EXPECT_TRUE(pads->activeSelf());
  input.TouchUp(0);
  StepSeconds(controls->hideAfter - 1.0);
  EXPECT_TRUE(pads->activeSelf()) << "a short pause between touches keeps them";

  // Long enough without a finger (the keys took over): everything back as it was.
  StepSeconds(1.5);
  EXPECT_FALSE(pads->activeSelf());
  EXPECT_TRUE(hint->activeSelf());
  EXPECT_EQ(minimap->anchorMin(), (engine::Vector2{0.0F, 0.0F}));
  EXPECT_EQ(minimap->anchorMax(), (engine::Vector2{0.0F, 0.0F}));

  // A tap shorter than a frame brings them back.
  input.TouchDown(1, {100.0F, 60.0F});
  input.TouchUp(1);
  Step(2);
  EXPECT_TRUE(pads->activeSelf());
}

}  // namespace
