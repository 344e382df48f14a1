/*
 * Checks the best result kept for each city event, from the record's own rule up to the scene that
 * pays, shows and stores it. Build wires a coordinator, a HUD, a coin counter and one race, and
 * RunRace drives the car through that race for a chosen time. The finish then reaches the wallet,
 * the result panel and the bests file. The restart tests flush before they start again or read the
 * file, since a best still waiting to be written would be missed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/EventBests.h"
#include "game/data/EventSave.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/events/CheckpointRace.h"
#include "game/events/CityEvents.h"
#include "game/events/EventHud.h"
#include "game/store/AnimatedCoinsUI.h"
#include "tests/game/events/EventsFixture.h"

namespace {

using game::EventBests;
using game::EventSave;

// The last argument of Offer picks the direction: false means that lower wins, so 61.5 replaces
// 80, and true means that higher wins, so 500 does not replace 900. Find returns null for an id
// with no result yet.
TEST(EventBestsRecordTest, OnlyABetterResultReplacesTheBest) {
  EventBests bests;
  EXPECT_EQ(bests.Find("race"), nullptr);
  EXPECT_TRUE(bests.Offer("race", 80.0F, 1, false));
  EXPECT_FALSE(bests.Offer("race", 80.0F, 1, false));  // a tie is not a new best
  EXPECT_FALSE(bests.Offer("race", 95.0F, 0, false));
  EXPECT_TRUE(bests.Offer("race", 61.5F, 2, false));
  EXPECT_TRUE(bests.Offer("drift", 900.0F, 2, true));
  EXPECT_FALSE(bests.Offer("drift", 500.0F, 1, true));
  ASSERT_NE(bests.Find("race"), nullptr);
  EXPECT_FLOAT_EQ(bests.Find("race")->result, 61.5F);
  EXPECT_EQ(bests.Find("race")->medal, 2);
  EXPECT_FLOAT_EQ(bests.Find("drift")->result, 900.0F);
}

// The scene's coordinator with the coin counter, the HUD's labels and one short race.
class EventsSceneTest : public game_events_tests::EventsTest {
 protected:
  // Creates the Save component first, since payouts go to its wallet. The references between
  // objects are set before the frames at the end, so the components start with their fields in
  // place.
  void Build() {
    engine::GameObject::Create("Save").AddComponent<game::Save>();
    MakeCar();
    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    const auto child = [&](const char* name) -> engine::GameObject& {
      return engine::GameObject::CreateWith<engine::RectTransform>(name, &canvas.transform());
    };
    const auto label = [&](const char* name) { return &child(name).AddComponent<engine::Text>(); };
    engine::GameObject& coinsObject = child("Coins");
    coins = &coinsObject.AddComponent<game::AnimatedCoinsUI>();
    coins->coinsTxt = &coinsObject.AddComponent<engine::Text>();
    hud = &child("EventHud").AddComponent<game::EventHud>();
    hud->runPanel = child("Run");
    hud->timer = label("Timer");
    hud->progress = label("Progress");
    resultPanel = &child("Result");
    hud->resultPanel = resultPanel;
    hud->resultText = label("ResultText");
    hud->medalText = label("Medal");
    hud->medalBadge = &child("Badge").AddComponent<engine::Image>();
    hud->bestText = label("Best");
    retry = &child("Retry").AddComponent<engine::Button>();
    hud->retryButton = retry;
    // Hidden at the start, so a visible panel later proves that a finish opened it.
    resultPanel->SetActive(false);
    events = &engine::GameObject::Create("Events").AddComponent<game::CityEvents>();
    events->hud = hud;
    events->animatedCoins = coins;
    race = &engine::GameObject::Create("Race").AddComponent<game::CheckpointRace>();
    race->id = "race";
    race->title = "Corrida";
    // Time limits for bronze, silver and gold, then their coins: 12 s is within 20 but not 10, so
    // it earns silver and 200, while 25 s earns bronze and 100.
    race->medals = {40.0F, 20.0F, 10.0F, 100, 200, 400, false};
    // The single gate is also the finish, 100 units from the start at the origin.
    race->gates = {{0, 0, 100}};
    Step(2);
  }
  // Start, wait `seconds`, through the finish.
  void RunRace(double seconds) {
    // Putting the car on the start marker is enough to begin the race. The recorded time comes out
    // slightly above `seconds`, so tests compare it with a bound or with the text shown.
    Put({0, 0, 0});
    ASSERT_EQ(race->state(), game::EventState::kRunning);
    StepSeconds(seconds);
    Put({0, 0, 100});
    ASSERT_EQ(race->state(), game::EventState::kIdle);
  }
  // Reads in binary so that scrambled bytes compare exactly. A file that cannot be opened gives an
  // empty string.
  std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::filesystem::path> KeptAside() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir().path())) {
      if (entry.path().filename().string().starts_with(std::string(EventSave::kFileName) +
                                                       ".unreadable-")) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  // These pointers own nothing and are null until Build fills them. After Restart they refer to
  // objects of the previous engine, so a test must call Build again or use objects it creates
  // itself.
  game::AnimatedCoinsUI* coins = nullptr;
  game::EventHud* hud = nullptr;
  engine::GameObject* resultPanel = nullptr;
  engine::Button* retry = nullptr;
  game::CityEvents* events = nullptr;
  game::CheckpointRace* race = nullptr;
};

TEST_F(EventsSceneTest, AMedalPaysThroughTheCoinCounterAndThePanelShowsResultMedalAndBest) {
  Build();
  const int before = game::Save::coins();
  RunRace(12.0);  // silver
  EXPECT_EQ(game::Save::coins(), before + 200);
  EXPECT_TRUE(resultPanel->activeSelf());
  EXPECT_EQ(hud->medalText->text(), "Prata  +200 moedas");
  EXPECT_EQ(hud->bestText->text(), "Melhor: " + hud->resultText->text() + "  (novo recorde!)");
  // A slower run pays its own medal and keeps the best.
  const std::string best = hud->resultText->text();
  RunRace(25.0);  // bronze
  // The total is 200 from the silver run plus 100 from this one: a medal pays even when the time
  // is no new best.
  EXPECT_EQ(game::Save::coins(), before + 300);
  EXPECT_EQ(hud->bestText->text(), "Melhor: " + best);
  EXPECT_EQ(events->medalsWon(), 2);
  // "Tentar de novo": back on the marker, running.
  Put({0, 0, 60});
  // The car was moved away first, so its return to the marker is the button's work. The checks
  // follow with no frame in between, so the click has to restart the race at once.
  retry->onClick().Invoke();
  EXPECT_FALSE(resultPanel->activeSelf());
  EXPECT_EQ(race->state(), game::EventState::kRunning);
  EXPECT_LT(game::CityEvent::GroundDistance(car->transform().position(), {0, 0, 0}), 0.01F);
}

TEST_F(EventsSceneTest, TheBestSurvivesARestart) {
  Build();
  RunRace(8.0);
  // Copied as a plain number, because the record it comes from belongs to the engine that Restart
  // replaces.
  const float best = events->bests().Find("race")->result;
  game::Files::Flush();
  Restart();
  auto& again = engine::GameObject::Create("Events").AddComponent<game::CityEvents>();
  // No frame has run since the component was added, so the stored bests must already be available.
  ASSERT_NE(again.bests().Find("race"), nullptr);
  EXPECT_FLOAT_EQ(again.bests().Find("race")->result, best);
  EXPECT_EQ(again.bests().Find("race")->medal, static_cast<int>(game::Medal::kGold));
  // Scrambled like the other saves: the result's digits are not in the file as text.
  const std::string bytes = Read(game::Files::GetPath(EventSave::kFileName));
  EXPECT_EQ(bytes.find("\"race\""), std::string::npos);
}

TEST_F(EventsSceneTest, ADamagedOrForeignFileIsKeptAsideAndANewBestWrittenAfresh) {
  struct Case {
    const char* name;
    bool foreignVersion;
  };
  for (const Case c : {Case{"damaged", false}, Case{"another version", true}}) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = game::Files::GetPath(EventSave::kFileName);
    if (c.foreignVersion) {
      EventBests future;
      // The file is well formed and scrambled with the right key; only its version number makes
      // the load refuse it.
      future.version = EventBests::kVersion + 1;
      future.Offer("race", 1.0F, 3, false);
      game::Files::WriteFile(EventSave::kFileName, future);
      game::Files::Flush();
    } else {
      std::ofstream(path, std::ios::binary) << "\x01\x7f not a save";
    }
    // Read before Build, because loading moves the file to its new name.
    const std::string original = Read(path);
    Build();
    EXPECT_EQ(events->bests().Find("race"), nullptr);
    EXPECT_TRUE(log().Contains("Failed to load"));
    const std::vector<std::filesystem::path> aside = KeptAside();
    ASSERT_EQ(aside.size(), 1U);
    EXPECT_EQ(Read(aside[0]), original);
    RunRace(8.0);
    game::Files::Flush();
    // A separate reader takes the best from disk, not from the coordinator's memory.
    EventSave reader;
    const EventBests reread = reader.Load();
    ASSERT_NE(reread.Find("race"), nullptr);
    // The refused file held a time of 1.0, which would have beaten this run. A result above 8
    // shows that it was not carried over.
    EXPECT_GT(reread.Find("race")->result, 8.0F);
    // Both cases share one fixture and one directory. Without this cleanup the second case would
    // count two files kept aside.
    for (const auto& kept : aside)
      std::filesystem::remove(kept);
    std::filesystem::remove(path);
    Restart();
  }
}

}  // namespace
