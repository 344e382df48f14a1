/*
 * Opens the unlock popup for a car and checks what it starts, what closing stops and when the
 * dismiss action runs. SetUlockable activates the panel and stores an optional action; Dismis runs
 * that action at once, while the panel itself goes inactive a moment later. Time is advanced by
 * hand so the looping tweens can be sampled.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/store/SellingCar.h"
#include "game/store/UnlockPanel.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::UnlockPanel;

class UnlockPanelTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::GameObject& go = engine::GameObject::Create("Unlock");
    go.SetActive(false);
    panel = &go.AddComponent<UnlockPanel>();
    panel->background =
        engine::GameObject::Create("Back", &go.transform()).AddComponent<engine::CanvasGroup>();
    panel->foreground =
        engine::GameObject::Create("Front", &go.transform()).AddComponent<engine::CanvasGroup>();
    panel->flare = &engine::GameObject::Create("Flare", &go.transform()).transform();
    panel->icon = engine::GameObject::Create("Icon", &go.transform()).AddComponent<engine::Image>();
    // 44100 samples at 44100 per second make one second of mono sound.
    panel->unlockClip = engine::AudioClip::Create("unlock", 44100, 1, 44100);
    car.icon = engine::Sprite("car-icon", {64, 64});
  }
  engine::Transform& iconTransform() { return panel->icon->transform(); }

  UnlockPanel* panel = nullptr;
  game::SellingCar car;
};

TEST_F(UnlockPanelTest, ShowsTheIconPlaysTheSoundAndLoopsTheRaysAndPulse) {
  panel->SetUlockable(car, nullptr);
  ASSERT_TRUE(panel->gameObject().activeSelf());
  EXPECT_EQ(panel->icon->sprite()->name, "car-icon");
  // The fixture sets no audio source, so the panel has to create one on its own object.
  ASSERT_TRUE(panel->source);
  EXPECT_EQ(panel->source->gameObject().name, "Unlock");
  EXPECT_EQ(panel->source->clip, panel->unlockClip);
  EXPECT_TRUE(panel->source->isPlaying());
  EXPECT_FLOAT_EQ(panel->background->alpha(), 1.0F);

  StepSeconds(5.0);
  EXPECT_GT(panel->flare->localEulerAngles().z, 10.0F);
  StepSeconds(6.0);  // past the end of the first turn: it started again
  // After 11 s in all, a small angle means the rays have passed a full turn and begun another.
  EXPECT_LT(panel->flare->localEulerAngles().z, 90.0F);
  EXPECT_TRUE(engine::Tweens::IsTweening(*panel->flare));
  // The pulse goes to 1.1 and back.
  StepSeconds(0.5);
  const float scale = iconTransform().localScale().x;
  EXPECT_GT(scale, 1.0F);
  EXPECT_LE(scale, 1.1F + 1e-4F);

  // The source made on first use is kept.
  engine::AudioSource* made = panel->source.Get();
  panel->Dismis();
  StepSeconds(0.3);
  EXPECT_FALSE(panel->gameObject().activeSelf());
  EXPECT_FALSE(engine::Tweens::IsTweening(*panel->flare));
  panel->SetUlockable(car, nullptr);
  // Opening again must reuse the source; otherwise each unlock would add one more to the object.
  EXPECT_EQ(panel->source.Get(), made);
  EXPECT_EQ(panel->gameObject().GetComponents<engine::AudioSource>().size(), 1U);
}

TEST_F(UnlockPanelTest, DismissRunsTheActionOnceAndALaterUnlockKeepsNoStaleAction) {
  int runs = 0;
  panel->SetUlockable(car, [&runs] { ++runs; });
  StepSeconds(0.5);
  panel->Dismis();
  // The panel is still closing here, so a second press can reach it and must not run the action
  // again.
  panel->Dismis();
  EXPECT_EQ(runs, 1);

  // Replaced before it ran: only the newest unlock's action (here none) runs.
  int stale = 0;
  panel->SetUlockable(car, [&stale] { ++stale; });
  panel->SetUlockable(car, nullptr);
  panel->Dismis();
  // Waits out the closing, so an old action that ran late would still be counted.
  StepSeconds(0.3);
  EXPECT_EQ(stale, 0);
}

}  // namespace
