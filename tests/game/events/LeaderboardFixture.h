/*
 * Sets up a playable race with a result panel and a leaderboard client, so tests can drive a run
 * and then read what the column shows. A test names the service and the player first, then calls
 * Build, RunRace and Settle in that order. RunRace works in simulated time, while Settle also lets
 * real time pass so that answers from the service can arrive. The service address and the login
 * are process-wide state, which the teardown clears again.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/Save.h"
#include "game/events/CheckpointRace.h"
#include "game/events/CityEvents.h"
#include "game/events/EventHud.h"
#include "game/events/LeaderboardClient.h"
#include "game/events/LeaderboardPanel.h"
#include "game/social/LoginInfo.h"
#include "game/social/UserLogin.h"
#include "tests/game/events/EventsFixture.h"

namespace game_events_tests {

// The events' coordinator, its HUD with the "Melhores" column, one short race ("race") and the
// leaderboard client pointed at `base` (CORVANTEL_WEB_URL), the player logged in as "Rita".
class LeaderboardScene : public EventsTest {
 protected:
  using MakeEntry =
      std::function<std::optional<std::string>(const game::CityEvent&, const game::EventOutcome&)>;

  // The environment variable and the static login would outlive the test, so the next one would
  // start with this one's service and player.
  void TearDown() override {
    unsetenv(game::LeaderboardClient::kHostVariable);
    game::UserLogin::data.reset();
    EventsTest::TearDown();
  }

  static void UseService(const std::string& base) {
    setenv(game::LeaderboardClient::kHostVariable, base.c_str(), 1);
  }
  static void LogIn(game::LoginTypes type, const std::string& name) {
    auto login = std::make_shared<game::LoginInfo>();
    login->type = type;
    login->user.name = name;
    game::UserLogin::data = login;
  }

  // `makeEntry` empty: a drive that is not recorded.
  void Build(const MakeEntry& makeEntry) {
    engine::GameObject::Create("Save").AddComponent<game::Save>();
    MakeCar();
    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    const auto child = [](const char* name, engine::Transform& parent) -> engine::GameObject& {
      return engine::GameObject::CreateWith<engine::RectTransform>(name, &parent);
    };
    const auto label = [&](const char* name, engine::Transform& parent) {
      return &child(name, parent).AddComponent<engine::Text>();
    };
    hud = &child("EventHud", canvas.transform()).AddComponent<game::EventHud>();
    resultPanel = &child("Result", canvas.transform());
    hud->resultPanel = resultPanel;
    hud->resultText = label("ResultText", resultPanel->transform());
    hud->bestText = label("Best", resultPanel->transform());
    engine::GameObject& column = child("Board", resultPanel->transform());
    board = &column.AddComponent<game::LeaderboardPanel>();
    board->heading = label("Heading", column.transform());
    board->position = label("Position", column.transform());
    board->status = label("Status", column.transform());
    board->note = label("Note", column.transform());
    for (int i = 0; i < 10; ++i) {
      engine::GameObject& line = child("Row", column.transform());
      game::LeaderboardRowView view;
      // The image sits on the row object itself, so its game object is the row whose active flag
      // RowsShown reads.
      view.background = &line.AddComponent<engine::Image>();
      view.rank = label("Rank", line.transform());
      view.name = label("Name", line.transform());
      view.car = label("Car", line.transform());
      view.result = label("Result", line.transform());
      board->rows.push_back(view);
    }
    hud->board = board;
    resultPanel->SetActive(false);
    auto& eventsObject = engine::GameObject::Create("Events");
    events = &eventsObject.AddComponent<game::CityEvents>();
    events->hud = hud;
    race = &engine::GameObject::Create("Race").AddComponent<game::CheckpointRace>();
    race->id = "race";
    race->title = "Corrida";
    race->timeLimit = 30.0F;
    // Lower is better here: a run of about 12 s misses gold (10) and earns silver (20). The 30 s
    // limit lies below the bronze bound of 40, so a finish in time earns at least bronze.
    race->medals = {40.0F, 20.0F, 10.0F, 100, 200, 400, false};
    // The only gate is the finish, so none can be missed and no penalty is added to the clock.
    race->gates = {{0, 0, 100}};
    client = &eventsObject.AddComponent<game::LeaderboardClient>();
    client->panel = board;
    client->makeEntry = makeEntry;
    // This is the client's own Watch; the fixture's is not called, so `outcomes` stays empty
    // unless a test asks for it.
    client->Watch(*race);
    Step(2);
  }
  // Start, wait `seconds`, through the finish (a run over the time limit ends without it).
  void RunRace(double seconds) {
    // Only driving in starts a run. After a finish the car stands 100 m away, so this can be
    // called again; after a timeout it is still on the marker and must leave first.
    Put({0, 0, 0});
    ASSERT_EQ(race->state(), game::EventState::kRunning);
    StepSeconds(seconds);
    if (race->state() == game::EventState::kRunning) Put({0, 0, 100});
    ASSERT_EQ(race->state(), game::EventState::kIdle);
  }
  // Frames until the client has its answers (a bound, not a timing: each frame sleeps 1 ms).
  void Settle(int boundSeconds = 20) {
    using Phase = game::LeaderboardClient::Phase;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    // An idle client ends the loop at once, so a test that expects no request has to step its own
    // frames.
    while ((client->phase() == Phase::kSubmitting || client->phase() == Phase::kFetching) &&
           std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(client->phase(), Phase::kSubmitting);
    ASSERT_NE(client->phase(), Phase::kFetching);
  }
  int RowsShown() const {
    int shown = 0;
    // activeSelf is the row's own flag, so rows count even while the panel above them is hidden.
    for (const game::LeaderboardRowView& row : board->rows)
      shown += row.background->gameObject().activeSelf() ? 1 : 0;
    return shown;
  }

  game::EventHud* hud = nullptr;
  engine::GameObject* resultPanel = nullptr;
  game::LeaderboardPanel* board = nullptr;
  game::CityEvents* events = nullptr;
  game::CheckpointRace* race = nullptr;
  game::LeaderboardClient* client = nullptr;
};

}  // namespace game_events_tests
