/*
 * Pays coins into the counter and steps frames to compare the label, the balance in memory and the
 * coins in the save file, which change at different moments. OnAddCons raises the balance at once,
 * the label then climbs one coin per frame, and the file follows only when the climb has ended.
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
  static int CoinsOnDisk() { return game::Files::ReadFile<game::Economy>(".MVN_ECO").coins; }

  engine::Text* label = nullptr;
  AnimatedCoinsUI* counter = nullptr;
};

TEST_F(AnimatedCoinsUITest, PayoutCountsTheLastFiveHundredCoinsAndSavesOneFrameLater) {
  EXPECT_EQ(label->text(), "15000");
  EXPECT_EQ(counter->totalCoins(), 0);
  counter->OnAddCons(30);
  EXPECT_EQ(Save::coins(), 15030);
  std::vector<int> shown;
  int savedAfter = -1;
  // The cap ends the loop if the file never reaches 15030; savedAfter then stays -1 and the last
  // check fails.
  for (int frame = 0; frame < 600 && savedAfter < 0; ++frame) {
    Step();
    shown.push_back(std::stoi(label->text()));
    if (CoinsOnDisk() == 15030) savedAfter = frame;
  }
  ASSERT_GE(shown.size(), 500U);
  // The count starts 500 below 15030, at 14530, and the first frame already adds one.
  EXPECT_EQ(shown[0], 14531);
  for (std::size_t i = 1; i < 500; ++i)
    ASSERT_EQ(shown[i], shown[i - 1] + 1) << i;
  EXPECT_EQ(shown[499], 15030);
  // Counted up in frames 0..499; the file follows one frame after the last.
  EXPECT_EQ(savedAfter, 500);
}

TEST_F(AnimatedCoinsUITest, SmallPayoutAfterCountingCountsOnlyItsOwnCoins) {
  counter->OnAddCons(30);
  Step(502);
  ASSERT_EQ(counter->totalCoins(), 15030);
  counter->OnAddCons(5);
  Step(3);
  // Three frames up from the 15030 already shown, not from 500 below 15035.
  EXPECT_EQ(label->text(), "15033");
  Step(4);
  EXPECT_EQ(label->text(), "15035");
  EXPECT_EQ(CoinsOnDisk(), 15035);
}

TEST_F(AnimatedCoinsUITest, PayoutStaysInMemoryUntilCountingEnds) {
  counter->OnAddCons(30);
  Step(100);
  EXPECT_EQ(CoinsOnDisk(), 15000);
}

}  // namespace
