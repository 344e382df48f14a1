#include <gtest/gtest.h>

#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/car/CustomCarController.h"
#include "game/data/Save.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/TargetManager.h"
#include "game/gameplay/WantedLevel.h"
#include "game/store/AnimatedCoinsUI.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace {

constexpr int kWallLayer = 11;

// Scores while the test says the car speeds, whatever the car really does.
class SpeedingScore : public game::ScoreSystem {
 public:
  std::optional<float> speed;
  int banked = 0;  // runs that ended in a payout

  void Crash(bool force) override {
    if (score() > 100.0F) ++banked;
    ScoreSystem::Crash(force);
  }

 protected:
  float SpeedPerHour() const override { return speed ? *speed : ScoreSystem::SpeedPerHour(); }
};

class WantedLevelTest : public game_gameplay_tests::GameplayTest {
 protected:
  // The player's car standing at the origin facing +z, a police car on a pursuit driver at
  // `police`, the score system, the coin counter and the wanted level with its result label.
  void Build(engine::Vector3 police, bool frozenPolice) {
    engine::GameObject::Create("Save").AddComponent<game::Save>();
    player = &SpawnCar();
    auto& manager = engine::GameObject::Create("TargetManager").AddComponent<game::TargetManager>();
    manager.SetTarget(engine::Ref<kit::VehicleController>(*player));

    game::CustomCarController& copCar = SpawnCar(police);
    if (frozenPolice) copCar.GetComponent<engine::Rigidbody>()->isKinematic = true;
    cop = &copCar.gameObject().AddComponent<game::PursuitAIControl>();
    cop->aifov.maxDistance = 0.0F;  // notices only when the test says

    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& coinsObject =
        engine::GameObject::CreateWith<engine::RectTransform>("Coins", &canvas.transform());
    auto& coins = coinsObject.AddComponent<game::AnimatedCoinsUI>();
    coins.coinsTxt = &coinsObject.AddComponent<engine::Text>();
    score = &engine::GameObject::Create("Score").AddComponent<SpeedingScore>();
    score->controller = engine::Ref<kit::CarController>(*player);
    score->animatedCoins = engine::Ref<game::AnimatedCoinsUI>(coins);

    wanted = &engine::GameObject::Create("Wanted").AddComponent<game::WantedLevel>();
    wanted->police.emplace_back(*cop);
    wanted->coins = engine::Ref<game::AnimatedCoinsUI>(coins);
    wanted->sightMask = 1 << kWallLayer;
    engine::GameObject& result =
        engine::GameObject::CreateWith<engine::RectTransform>("Result", &canvas.transform());
    wanted->resultGroup =
        engine::Ref<engine::CanvasGroup>(result.AddComponent<engine::CanvasGroup>());
    label = &result.AddComponent<engine::Text>();
    wanted->resultText = engine::Ref<engine::Text>(*label);
    // Spawn points: one beside the police, one clear of them farther off.
    for (const engine::Vector3 at :
         {police + engine::Vector3{0.0F, 0.0F, 12.0F}, engine::Vector3{0.0F, 0.05F, 300.0F}}) {
      engine::GameObject& spawn = engine::GameObject::Create("Spawn");
      spawn.transform().SetPosition(at);
      wanted->spawns.emplace_back(spawn.transform());
    }
    Step(2);
  }

  game::CustomCarController* player = nullptr;
  game::PursuitAIControl* cop = nullptr;
  SpeedingScore* score = nullptr;
  game::WantedLevel* wanted = nullptr;
  engine::Text* label = nullptr;
};

// A police car drives up to the standing car; three seconds beside it is an arrest: the run
// that was not banked is lost, nothing is paid, the police back off and the car is put down at
// the nearest spawn point clear of the police.
TEST_F(WantedLevelTest, StandingBesideThePoliceIsAnArrestThatCostsTheRun) {
  Build({0.0F, 0.05F, -18.0F}, false);
  const int coinsBefore = game::Save::coins();
  score->speed = 150.0F;
  StepSeconds(2.0);
  ASSERT_GT(score->score(), 250.0F);
  cop->InPursuit = true;  // it has seen the car
  float scoreWhenPinned = -1.0F;
  float previous = score->score();
  bool wasPinned = false;
  for (int frame = 0; frame < 60 * 30 && wanted->busted() == 0; ++frame) {
    Step();
    const bool pinned = wanted->arrest() > 0.0F;
    if (pinned && scoreWhenPinned < 0.0F) scoreWhenPinned = score->score();
    if (pinned && wasPinned) {
      EXPECT_LE(score->score(), previous) << "a pinned car scores nothing";
    }
    wasPinned = pinned;
    previous = score->score();
  }
  ASSERT_EQ(wanted->busted(), 1);
  EXPECT_EQ(score->banked, 0) << "the police drew up without a knock";
  EXPECT_GT(scoreWhenPinned, 250.0F);
  EXPECT_EQ(score->score(), 0.0F);
  EXPECT_EQ(label->text(), "Preso!");
  EXPECT_FALSE(cop->InPursuit);
  EXPECT_EQ(wanted->level(), 0);
  EXPECT_NEAR(player->transform().position().z, 300.0F, 1.0F) << "the spawn point clear of police";
  StepSeconds(6.0);  // the run is not banked later either
  EXPECT_EQ(game::Save::coins(), coinsBefore);
  EXPECT_EQ(wanted->escaped(), 0);
}

// A chase no police car can see for 20 s is an escape, paid 250 coins per wanted star; a police
// car with a clear line keeps the chase on.
TEST_F(WantedLevelTest, TwentySecondsUnseenIsAnEscapePaidThroughTheCoinCounter) {
  Build({0.0F, 0.05F, -100.0F}, true);
  engine::GameObject& block = engine::GameObject::Create("Wall");
  block.layer() = kWallLayer;
  block.transform().SetPosition({0.0F, 2.0F, -50.0F});
  block.AddComponent<engine::BoxCollider>().size = engine::Vector3{30.0F, 6.0F, 2.0F};
  const int coinsBefore = game::Save::coins();
  cop->InPursuit = true;
  StepSeconds(19.0);
  EXPECT_EQ(wanted->escaped(), 0);
  EXPECT_EQ(wanted->level(), 1);
  StepSeconds(2.0);
  ASSERT_EQ(wanted->escaped(), 1);
  EXPECT_EQ(label->text(), "Escapou!\n+250");
  EXPECT_FALSE(cop->InPursuit);
  EXPECT_EQ(game::Save::coins(), coinsBefore + 250);
  StepSeconds(5.0);
  EXPECT_EQ(wanted->escaped(), 1) << "no chase, nothing to escape";
  EXPECT_EQ(game::Save::coins(), coinsBefore + 250);
}

TEST_F(WantedLevelTest, APoliceCarWithAClearLineKeepsTheChaseOn) {
  Build({0.0F, 0.05F, -100.0F}, true);
  cop->InPursuit = true;
  StepSeconds(25.0);
  EXPECT_EQ(wanted->escaped(), 0);
  EXPECT_TRUE(cop->InPursuit);
  EXPECT_EQ(wanted->unseen(), 0.0F);
}

TEST_F(WantedLevelTest, CrashesNearThePoliceRaiseTheLevelOnceAKnock) {
  Build({0.0F, 0.05F, -40.0F}, true);
  wanted->OnCrash();
  wanted->OnCrash();  // the same knock
  EXPECT_EQ(wanted->level(), 1);
  StepSeconds(1.1);
  wanted->OnCrash();
  EXPECT_EQ(wanted->level(), 2);
  cop->transform().SetPosition({0.0F, 0.05F, -400.0F});
  StepSeconds(1.1);
  wanted->OnCrash();
  EXPECT_EQ(wanted->level(), 2) << "no police near, no chase";
}

}  // namespace
