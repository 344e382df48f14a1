/*
 * Checks the popup's show and dismiss animations by stepping time and sampling opacity and scale
 * between their stages. Showing resets the popup to a fixed start state at once, then fades the
 * background in, followed by the foreground, which also grows. Dismissing fades the background
 * alone and deactivates the object at the end. The last two tests show the popup again, after and
 * during a dismissal.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/PopupAnimations.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::PopupAnimations;

class PopupAnimationsTest : public testing_support::EngineTest {
 protected:
  // The object is inactive while the component is added, so both canvas groups are assigned before
  // the popup is first activated by Show.
  void SetUp() override {
    EngineTest::SetUp();
    engine::GameObject& go = engine::GameObject::Create("Popup");
    go.SetActive(false);
    popup = &go.AddComponent<PopupAnimations>();
    popup->background =
        engine::GameObject::Create("Back", &go.transform()).AddComponent<engine::CanvasGroup>();
    popup->foreground =
        engine::GameObject::Create("Front", &go.transform()).AddComponent<engine::CanvasGroup>();
  }

  engine::CanvasGroup& back() { return *popup->background; }
  engine::CanvasGroup& front() { return *popup->foreground; }
  float FrontScale() { return front().transform().localScale().x; }
  // Must be called straight after Show, before any time is stepped, because the animation moves
  // these values.
  void ExpectEntranceStart() {
    EXPECT_TRUE(popup->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(back().alpha(), 0.0F);
    EXPECT_FLOAT_EQ(front().alpha(), 0.0F);
    EXPECT_FLOAT_EQ(FrontScale(), 0.6F);
  }

  PopupAnimations* popup = nullptr;
};

TEST_F(PopupAnimationsTest, BackgroundThenForegroundFadeAndScaleIn) {
  popup->Show();
  ExpectEntranceStart();
  // At 0.16 s the background has finished while the foreground is still under half, which shows
  // the order. At 0.16 + 0.22 = 0.38 s both are done.
  StepSeconds(0.16);
  EXPECT_FLOAT_EQ(back().alpha(), 1.0F);
  EXPECT_LT(front().alpha(), 0.5F);
  StepSeconds(0.22);
  EXPECT_FLOAT_EQ(front().alpha(), 1.0F);
  EXPECT_FLOAT_EQ(FrontScale(), 1.0F);
}

TEST_F(PopupAnimationsTest, DismissFadesOnlyTheBackgroundThenHides) {
  popup->Show();
  StepSeconds(0.5);
  popup->Dismis();
  StepSeconds(0.15);
  EXPECT_GT(back().alpha(), 0.0F);
  EXPECT_LT(back().alpha(), 1.0F);
  EXPECT_FLOAT_EQ(front().alpha(), 1.0F);
  StepSeconds(0.15);
  EXPECT_FALSE(popup->gameObject().activeSelf());
}

TEST_F(PopupAnimationsTest, ShownAgainStartsFromZeroOpacityAndSmallScale) {
  popup->Show();
  StepSeconds(0.5);
  popup->Dismis();
  StepSeconds(0.3);
  ASSERT_FALSE(popup->gameObject().activeSelf());
  popup->Show();
  ExpectEntranceStart();
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(front().alpha(), 1.0F);
}

// The dismissal is broken off at 0.1 s, when its hide is still to come. Waiting 0.6 s goes well
// past the 0.3 s a dismissal is given elsewhere, so a leftover hide would show up here.
TEST_F(PopupAnimationsTest, ShownWhileFadingOutStaysUp) {
  popup->Show();
  StepSeconds(0.5);
  popup->Dismis();
  StepSeconds(0.1);
  popup->Show();
  ExpectEntranceStart();
  StepSeconds(0.6);
  EXPECT_TRUE(popup->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(back().alpha(), 1.0F);
}

}  // namespace
