/*
 * Checks the coin counter, which saves a payout at once and then lets its label climb to the new
 * balance one coin a frame. Three figures have to be kept apart: the balance in memory, the one on
 * disk and the one on the label. The tests pay through OnAddCons, step frames and compare the
 * figures shown on the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/data/Economy.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/store/AnimatedCoinsUI.h"
#include "tests/game/data/SaveFixture.h"

namespace {

using game::AnimatedCoinsUI;
using game::Save;

class AnimatedCoinsUITest : public game_data_tests::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    CreateSave();  // first run: 15000 coins on disk
    engine::GameObject& go = engine::GameObject::Create("Coins");
    label = &go.AddComponent<engine::Text>();
    counter = &go.AddComponent<AnimatedCoinsUI>();
    counter->coinsTxt = label;
    Step();
  }
  // Reads the file itself, so a balance that was changed only in memory is not mistaken for a
  // saved one.
  static int CoinsOnDisk() { return game::Files::ReadFile<game::Economy>(".MVN_ECO").coins; }

  // Frames until the label stops changing; every figure it showed on the way.
  std::vector<int> CountUntilSettled() {
    std::vector<int> shown;
    for (int frame = 0; frame < 2000; ++frame) {
      Step();
      const int now = std::stoi(label->text());
      // A repeated figure is not enough, since the label might pause on the way; it must also
      // equal the balance. The limit of 2000 frames ends the loop if the counter never arrives.
      if (!shown.empty() && shown.back() == now && now == Save::coins()) break;
      shown.push_back(now);
    }
    return shown;
  }
  static void ExpectClimbsOneByOne(const std::vector<int>& shown, int from, int to) {
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), from);
    EXPECT_EQ(shown.back(), to);
    for (std::size_t i = 1; i < shown.size(); ++i)
      ASSERT_EQ(shown[i], shown[i - 1] + 1) << i;
  }

  engine::Text* label = nullptr;
  AnimatedCoinsUI* counter = nullptr;
};

TEST_F(AnimatedCoinsUITest, PayoutIsSavedWhenPaidNotWhenCountingEnds) {
  counter->OnAddCons(30);
  EXPECT_EQ(Save::coins(), 15030);
  // A return to the menu reloads the files right away; the payout must be on the disk.
  EXPECT_EQ(CoinsOnDisk(), 15030);
  EXPECT_EQ(label->text(), "15000");
}

TEST_F(AnimatedCoinsUITest, CounterClimbsFromTheShownBalanceAndNeverDrops) {
  struct Case {
    const char* label;
    int spentFirst;  // coins spent elsewhere after the label was set
    int payout;
    int firstShown;
    int lastShown;
  };
  // A long climb is shortened: for 2000 coins the label jumps to 16500, which is 500 below the new
  // balance, and counts from there. After 12000 coins were spent elsewhere it starts at the real
  // 3000, not at the 15000 still shown.
  const Case cases[] = {
      {"small payout", 0, 30, 15001, 15030},
      {"payout over the window", 0, 2000, 16501, 17000},
      {"spent in a store first", 12000, 30, 3001, 3030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Save::coins() = 15000;
    counter->FetchCoins(15000);
    Save::coins() -= c.spentFirst;
    counter->OnAddCons(c.payout);
    const std::vector<int> shown = CountUntilSettled();
    ExpectClimbsOneByOne(shown, c.firstShown, c.lastShown);
    for (const int figure : shown)
      EXPECT_GE(figure, 15000 - c.spentFirst);
  }
}

TEST_F(AnimatedCoinsUITest, PayoutDuringCountingKeepsClimbingToTheNewBalance) {
  counter->OnAddCons(30);
  Step(10);
  counter->OnAddCons(30);
  EXPECT_EQ(CoinsOnDisk(), 15060);
  const std::vector<int> shown = CountUntilSettled();
  // Ten frames have brought the label to 15010, so the second payout must go on with 15011 and
  // neither start over nor jump ahead.
  ExpectClimbsOneByOne(shown, 15011, 15060);
}

}  // namespace
