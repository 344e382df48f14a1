/*
 * Claims rewards from a ladder of rungs under a clock that the tests move by hand. A claim pays
 * the rung at the saved level, moves the level on by one with a wrap at the end, and locks the
 * next claim for an hour. Level and lock time live in the shared save, where tests can set them
 * before opening the popup. Build must come before Open, and the badge in the last test reads the
 * same lock time without the popup.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/store/DailyRewards.h"
#include "game/store/RewardAnimation.h"
#include "game/store/RewardIndicator.h"
#include "game/ui/CustomButton.h"
#include "tests/game/data/SaveFixture.h"

namespace {

using engine::Clock;
using game::DailyRewards;
using game::RewardIndicator;
using game::Save;

class DailyRewardsTest : public game_data_tests::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    CreateSave();
    coinsAtStart = Save::coins();
    rubyAtStart = Save::ruby();
  }

  // A popup over a ladder of rungs (amount, currency), left inactive until Open().
  DailyRewards& Build(const std::vector<std::pair<int, RewardIndicator::Kind>>& rungs) {
    engine::GameObject& go = engine::GameObject::Create("DailyRewards");
    go.SetActive(false);
    popup = &go.AddComponent<DailyRewards>();
    popup->time = engine::GameObject::Create("Time", &go.transform()).AddComponent<engine::Text>();
    popup->btn =
        engine::GameObject::Create("Claim", &go.transform()).AddComponent<game::CustomButton>();
    engine::GameObject& ladder = engine::GameObject::Create("Ladder", &go.transform());
    int i = 0;
    for (const auto& [amount, kind] : rungs) {
      engine::GameObject& rungObject = engine::GameObject::Create("Rung", &ladder.transform());
      auto& rung = rungObject.AddComponent<RewardIndicator>();
      rung.rewardAmount = amount;
      rung.coinKind = kind;
      rung.index = i++;
      rung.value =
          engine::GameObject::Create("Value", &rungObject.transform()).AddComponent<engine::Text>();
      rung.checkedIcon =
          engine::GameObject::Create("Mark", &rungObject.transform()).AddComponent<engine::Image>();
      rung.btn =
          engine::GameObject::Create("Btn", &rungObject.transform()).AddComponent<engine::Button>();
      // Added in ladder order, because the saved level is used as an index into this list.
      popup->rewards.emplace_back(rung);
    }
    return *popup;
  }
  void Open() {
    popup->gameObject().SetActive(true);
    Step();
  }
  bool ClaimShown() const { return popup->btn->gameObject().activeSelf(); }
  static game::Economy EconomyOnDisk() {
    // Flushing first makes sure that writes still waiting are in the file that is read.
    game::Files::Flush();
    return game::Files::ReadFile<game::Economy>(".MVN_ECO");
  }

  DailyRewards* popup = nullptr;
  int coinsAtStart = 0;
  int rubyAtStart = 0;
};

constexpr auto kCoins = RewardIndicator::Kind::Coins;
constexpr auto kRubies = RewardIndicator::Kind::Rubies;

TEST_F(DailyRewardsTest, NewSaveClaimsAtOnceThenLocksForOneHourAndSaves) {
  Build({{2, kCoins}, {1, kRubies}});
  Open();
  EXPECT_TRUE(ClaimShown());
  EXPECT_EQ(popup->time->text(), "Resgate disponível");
  // The middle factor depends on the currency: 1 for coins, 2 for rubies.
  EXPECT_EQ(popup->rewards[0]->value->text(), "100");  // 2 × 1 × 50
  EXPECT_EQ(popup->rewards[1]->value->text(), "100");  // 1 × 2 × 50

  // Comparing exact ticks works because the clock stands still between this read and the claim.
  const std::int64_t claimedAt = Clock::Now();
  popup->Redeem();
  EXPECT_EQ(Save::coins(), coinsAtStart + 100);
  EXPECT_EQ(Save::ruby(), rubyAtStart);
  EXPECT_EQ(Save::redeemAt(), claimedAt + Clock::kTicksPerHour);
  EXPECT_EQ(Save::redeemLevel(), 1);
  const game::Economy onDisk = EconomyOnDisk();
  EXPECT_EQ(onDisk.coins, coinsAtStart + 100);
  EXPECT_EQ(onDisk.redeemAt, claimedAt + Clock::kTicksPerHour);
  EXPECT_EQ(onDisk.redeemLevel, 1);

  Clock::AdvanceSeconds(1.0 / 60.0);  // the wall clock does not move with frames here
  Step();
  EXPECT_FALSE(ClaimShown());
  // 1/60 s after the claim about 3599.98 s are left. The fraction is dropped, giving 00:59:59;
  // without the small advance a full hour would be left.
  EXPECT_EQ(popup->time->text(), "Aguarde!\n00:59:59");

  // A second claim while locked pays nothing.
  popup->Redeem();
  EXPECT_EQ(Save::coins(), coinsAtStart + 100);
  EXPECT_EQ(Save::redeemLevel(), 1);
}

TEST_F(DailyRewardsTest, LockedAtExactlyTheStoredTimeAndOpenOneTickLater) {
  Build({{1, kCoins}, {1, kCoins}});
  const std::int64_t at = Clock::Now() + Clock::kTicksPerMinute;
  Save::redeemAt() = at;
  Open();
  // A claim needs a time later than the stored one, so being equal to it still counts as locked.
  Clock::SetManual(at);
  popup->Redeem();
  EXPECT_EQ(Save::coins(), coinsAtStart);
  // Tried again after a frame, so that the popup's own update can't have opened the claim at the
  // equal time.
  Step();
  Clock::SetManual(at);
  popup->Redeem();
  EXPECT_EQ(Save::coins(), coinsAtStart);
  Clock::SetManual(at + 1);
  // No frame has passed since the clock moved: Redeem compares the time at the press and doesn't
  // depend on what the last frame showed.
  popup->Redeem();
  EXPECT_EQ(Save::coins(), coinsAtStart + 50);
}

TEST_F(DailyRewardsTest, RubyRungPaysRubiesAndTheLastRungWrapsToTheFirst) {
  Build({{1, kCoins}, {3, kRubies}});
  Save::redeemLevel() = 1;
  Open();
  popup->Redeem();
  // 3 × 2 × 50 = 300, paid into the rubies alone.
  EXPECT_EQ(Save::ruby(), rubyAtStart + 300);
  EXPECT_EQ(Save::coins(), coinsAtStart);
  // Level 1 is the last of two rungs, so moving on gives 0 and not 2.
  EXPECT_EQ(Save::redeemLevel(), 0);
  EXPECT_EQ(EconomyOnDisk().redeemLevel, 0);

  // The extra tick is needed because the claim is still locked at exactly one hour.
  Clock::Advance(Clock::kTicksPerHour + 1);
  popup->Redeem();
  EXPECT_EQ(Save::coins(), coinsAtStart + 50);
  EXPECT_EQ(Save::redeemLevel(), 1);
}

TEST_F(DailyRewardsTest, DamagedLevelOutsideTheLadderPaysRungZeroWithALogLine) {
  // Two rungs allow levels 0 and 1, so -1 and 2 are the nearest values outside on either side.
  for (const int damaged : {-1, 2, 99}) {
    // The claim of the previous round locked the save for an hour; without this the next one would
    // pay nothing.
    Save::redeemAt() = 0;
    Save::redeemLevel() = damaged;
    Build({{1, kCoins}, {1, kRubies}});
    Open();
    const int coins = Save::coins();
    popup->Redeem();
    EXPECT_EQ(Save::coins(), coins + 50) << damaged;
    // The new level is counted from rung 0, which was paid, and not from the damaged value, so one
    // claim also repairs the save.
    EXPECT_EQ(Save::redeemLevel(), 1) << damaged;
    EXPECT_TRUE(log().Contains("redeemLevel " + std::to_string(damaged))) << damaged;
    engine::Destroy(popup->gameObject());
    // The destroy is completed by a frame, so the next round starts without the old popup.
    Step();
  }
}

TEST_F(DailyRewardsTest, ReopeningAfterADismissalShowsThePopupAgain) {
  Build({{1, kCoins}});
  popup->background =
      engine::GameObject::Create("Back", &popup->transform()).AddComponent<engine::CanvasGroup>();
  popup->foreground =
      engine::GameObject::Create("Front", &popup->transform()).AddComponent<engine::CanvasGroup>();
  popup->Show();
  Step();
  // Dismissing fades the groups out and then deactivates the object. Showing it again has to
  // restore the alpha, or the popup would be active but invisible.
  popup->Dismis();
  StepSeconds(0.5);
  ASSERT_FALSE(popup->gameObject().activeSelf());
  popup->Show();
  Step();
  EXPECT_EQ(popup->background->alpha(), 1.0F);  // no fade-in brings it back otherwise
  EXPECT_EQ(popup->foreground->alpha(), 1.0F);
}

TEST_F(DailyRewardsTest, RungMarksFollowTheLevel) {
  Build({{1, kCoins}, {1, kCoins}, {1, kCoins}});
  for (auto& rung : popup->rewards) {
    rung->checkedSprite = engine::Sprite("claimed", {1.0F, 1.0F});
    rung->locketSprite = engine::Sprite("locked", {1.0F, 1.0F});
  }
  // Rung 0 lies below the level and counts as claimed, rung 1 is next and rung 2 must wait. Rungs
  // 1 and 2 carry the same mark; only the button tells them apart.
  Save::redeemLevel() = 1;
  Open();
  const std::vector<RewardIndicator*> rungs{popup->rewards[0].Get(), popup->rewards[1].Get(),
                                            popup->rewards[2].Get()};
  EXPECT_EQ(rungs[0]->checkedIcon->sprite()->name, "claimed");
  EXPECT_EQ(rungs[0]->checkedIcon->color(), engine::Color::Green());
  for (const int i : {1, 2}) {
    EXPECT_EQ(rungs[i]->checkedIcon->sprite()->name, "locked") << i;
    EXPECT_EQ(rungs[i]->checkedIcon->color(), engine::Color::Black()) << i;
  }
  EXPECT_FALSE(rungs[0]->btn->interactable());
  EXPECT_TRUE(rungs[1]->btn->interactable());
  EXPECT_FALSE(rungs[2]->btn->interactable());
}

TEST_F(DailyRewardsTest, BadgeCountsDownAndInvitesToClaimOnceOpen) {
  engine::GameObject& go = engine::GameObject::Create("Badge");
  go.SetActive(false);
  auto& badge = go.AddComponent<game::RewardAnimation>();
  badge.animated = engine::Ref<engine::Transform>(go.transform());
  badge.counter =
      engine::GameObject::Create("Counter", &go.transform()).AddComponent<engine::Text>();

  go.SetActive(true);  // a new save: open at once
  StepSeconds(0.6);
  EXPECT_EQ(badge.counter->text(), "Resgatar Agora!");

  Save::redeemAt() = Clock::Now() + Clock::kTicksPerHour;
  go.SetActive(false);
  go.SetActive(true);
  // Leaves 3599.5 s of the hour, shown as 00:59:59 once the half second is dropped.
  Clock::AdvanceSeconds(0.5);
  StepSeconds(0.6);
  EXPECT_EQ(badge.counter->text(), "00:59:59");
  EXPECT_GT(go.transform().localScale().x, 1.0F);  // pulsing

  // Half a second has already passed, so this lands exactly on the stored time: nothing is left to
  // count, yet the claim is still locked.
  Clock::Advance(Clock::kTicksPerHour - Clock::FromSeconds(0.5));
  StepSeconds(0.6);
  EXPECT_EQ(badge.counter->text(), "00:00:00");  // at the stored time itself
  // A single tick separates a countdown at zero from the invitation, the same limit that Redeem
  // keeps.
  Clock::Advance(1);
  StepSeconds(0.6);
  EXPECT_EQ(badge.counter->text(), "Resgatar Agora!");
}

}  // namespace
