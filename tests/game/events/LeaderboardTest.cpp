#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/EventSave.h"
#include "game/data/Files.h"
#include "game/data/PlayerKeySave.h"
#include "game/data/Save.h"
#include "game/events/CheckpointRace.h"
#include "game/events/CityEvents.h"
#include "game/events/EventHud.h"
#include "game/events/LeaderboardBoard.h"
#include "game/events/LeaderboardClient.h"
#include "game/events/LeaderboardPanel.h"
#include "game/social/LoginInfo.h"
#include "game/social/UserLogin.h"
#include "tests/game/events/LeaderboardFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using game::LeaderboardClient;
using Phase = game::LeaderboardClient::Phase;

// What the stand-in service saw of one request.
struct Seen {
  std::string body;
  std::string key;     // X-Player-Key, "" when absent
  std::string event;   // the table's query
  std::string player;  // …
};

// A table of three with "Rita" second, in the contract's JSON.
const char* const kTable = R"({"event":"race","kind":"race","top":[
  {"rank":1,"name":"Bia","car":"Falcão GT","result":9.5,"date":"2027-01-02"},
  {"rank":2,"name":"Rita","car":"Hatch","result":11.25,"date":"2027-01-04"},
  {"rank":3,"name":"Zé","car":"Picape","result":14.0,"date":"2027-01-03"}],
  "player":{"rank":2,"result":11.25}})";

// The scene against a stand-in service on 127.0.0.1 whose answers each test sets.
class LeaderboardTest : public game_events_tests::LeaderboardScene {
 protected:
  void SetUp() override {
    server.server().Post(
        std::string(LeaderboardClient::kSubmitPath),
        [this](const httplib::Request& req, httplib::Response& res) {
          std::unique_lock lock(mutex);
          submits.push_back({req.body, req.get_header_value("X-Player-Key"), "", ""});
          released.wait(lock, [this] { return !holdSubmits; });
          res.status = submitStatus;
          res.set_content(submitBody, "application/json");
        });
    server.server().Get(
        std::string(LeaderboardClient::kBoardPath),
        [this](const httplib::Request& req, httplib::Response& res) {
          const std::lock_guard lock(mutex);
          tables.push_back({"", "", req.get_param_value("event"), req.get_param_value("player")});
          res.status = boardStatus;
          res.set_content(boardBody, "application/json");
        });
    server.Start();
    UseService(server.Url(""));
    LogIn(game::LoginTypes::Facebook, "Rita");
  }
  void TearDown() override {
    Release();
    LeaderboardScene::TearDown();
  }

  void Release() {
    {
      const std::lock_guard lock(mutex);
      holdSubmits = false;
    }
    released.notify_all();
  }
  // Entries of a recorded drive: the event and the result, as text.
  void Build(bool recorded = true) {
    LeaderboardScene::Build(
        recorded ? MakeEntry([](const game::CityEvent& event, const game::EventOutcome& outcome) {
          return std::optional<std::string>("entry of " + event.id + " " +
                                            std::to_string(outcome.result));
        })
                 : MakeEntry());
  }
  std::vector<Seen> Submits() {
    const std::lock_guard lock(mutex);
    return submits;
  }
  std::vector<Seen> Tables() {
    const std::lock_guard lock(mutex);
    return tables;
  }

  testing_support::LocalHttpServer server;
  std::mutex mutex;  // guards everything the server's thread touches
  std::condition_variable released;
  bool holdSubmits = false;
  std::vector<Seen> submits;
  std::vector<Seen> tables;
  int submitStatus = 200;
  std::string submitBody = R"({"status":"accepted","event":"race","rank":2,"best":true})";
  int boardStatus = 200;
  std::string boardBody = kTable;
};

TEST_F(LeaderboardTest, AnAcceptedEntryShowsTheTopWithTheOwnLineAndRank) {
  Build();
  RunRace(12.0);
  EXPECT_EQ(board->status->text(), game::LeaderboardPanel::kWaitingText);
  Settle();
  EXPECT_EQ(client->phase(), Phase::kShown);
  const std::vector<Seen> sent = Submits();
  ASSERT_EQ(sent.size(), 1U);
  // The entry as built in the race's onFinished, with the result the panel shows.
  EXPECT_EQ(sent[0].body, "entry of race " + std::to_string(race->Result()));
  EXPECT_EQ(sent[0].key, "");
  const std::vector<Seen> asked = Tables();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].event, "race");
  EXPECT_EQ(asked[0].player, "Rita");

  EXPECT_TRUE(board->gameObject().activeSelf());
  EXPECT_EQ(board->heading->text(), "Melhores");
  EXPECT_EQ(RowsShown(), 3);
  EXPECT_EQ(board->rows[0].rank->text(), "1");
  EXPECT_EQ(board->rows[0].name->text(), "Bia");
  EXPECT_EQ(board->rows[0].car->text(), "Falcão GT");
  EXPECT_EQ(board->rows[0].result->text(), race->FormatResult(9.5F));
  EXPECT_EQ(board->rows[2].name->text(), "Zé");
  EXPECT_EQ(board->ownRow(), 1);
  EXPECT_EQ(board->rows[1].background->color(), board->ownRowColour);
  EXPECT_EQ(board->rows[0].background->color(), board->rowColour);
  EXPECT_EQ(board->position->text(), "Sua posição: 2");
  EXPECT_EQ(board->status->text(), "");
  // The panel's own best is there as before.
  EXPECT_EQ(hud->bestText->text(), "Melhor: " + hud->resultText->text() + "  (novo recorde!)");
}

// The key of a newly claimed name is kept scrambled in a file of its own, never logged, and
// goes with every later entry under that name, also after a restart.
TEST_F(LeaderboardTest, TheClaimedNamesKeyIsStoredAndSentAgain) {
  submitBody = R"({"status":"accepted","event":"race","rank":1,"best":true,"key":"k-7f3a9c"})";
  Build();
  RunRace(12.0);
  Settle();
  EXPECT_EQ(client->keys().Find("Rita"), "k-7f3a9c");
  game::Files::Flush();
  std::ifstream in(game::Files::GetPath(game::PlayerKeySave::kFileName), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("k-7f3a9c"), std::string::npos);
  EXPECT_FALSE(log().Contains("k-7f3a9c"));

  Restart();
  submitBody = R"({"status":"accepted","event":"race","rank":1,"best":false})";
  Build();
  RunRace(15.0);
  Settle();
  const std::vector<Seen> sent = Submits();
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[1].key, "k-7f3a9c");
  EXPECT_EQ(client->keys().Find("Rita"), "k-7f3a9c");  // an answer without a key keeps it
  EXPECT_FALSE(log().Contains("k-7f3a9c"));
}

// Whatever goes wrong, the panel tells it briefly, shows no table, and the run's best and its
// medal stay the player's.
TEST_F(LeaderboardTest, RefusalsAndFailuresShowAReasonAndKeepTheLocalBest) {
  struct Case {
    const char* what;
    int submitStatus;
    std::string submitBody;
    int boardStatus;
    std::string boardBody;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"refused", 422, R"({"status":"refused","reason":"o replay não reproduz o resultado"})", 200,
       kTable, "O replay não reproduz o resultado"},
      {"refused, no reason", 422, "{}", 200, kTable, LeaderboardClient::kRefusedText},
      {"name of another", 403, R"({"status":"refused","reason":"name taken"})", 200, kTable,
       LeaderboardClient::kNameTakenText},
      {"busy", 503, R"({"status":"busy"})", 200, kTable, LeaderboardClient::kBusyText},
      {"server error", 500, "oops", 200, kTable, LeaderboardClient::kUnavailableText},
      {"table not JSON", 200, R"({"status":"accepted","rank":1})", 200, "<html>",
       LeaderboardClient::kUnavailableText},
      {"table missing", 200, R"({"status":"accepted","rank":1})", 404, "",
       LeaderboardClient::kUnavailableText},
  };
  Build();
  RunRace(12.0);  // silver
  Settle();
  const float best = events->bests().Find("race")->result;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const std::lock_guard lock(mutex);
      submitStatus = c.submitStatus;
      submitBody = c.submitBody;
      boardStatus = c.boardStatus;
      boardBody = c.boardBody;
    }
    RunRace(14.0);
    Settle();
    EXPECT_EQ(client->phase(), Phase::kFailed);
    EXPECT_EQ(board->status->text(), c.shown);
    EXPECT_EQ(client->reason(), c.shown);
    EXPECT_EQ(RowsShown(), 0);
    EXPECT_EQ(board->position->text(), "");
    EXPECT_TRUE(resultPanel->activeSelf());
    ASSERT_NE(events->bests().Find("race"), nullptr);
    EXPECT_FLOAT_EQ(events->bests().Find("race")->result, best);
    EXPECT_EQ(hud->bestText->text(), "Melhor: " + race->FormatResult(best));
  }
  // With no service at all: "Sem ligação", and the best still the player's.
  server.Stop();
  RunRace(9.0);  // a new best, kept though nothing can be sent
  Settle();
  EXPECT_EQ(board->status->text(), LeaderboardClient::kOfflineText);
  EXPECT_LT(events->bests().Find("race")->result, best);
  game::Files::Flush();
  EXPECT_FLOAT_EQ(game::EventSave().Load().Find("race")->result,
                  events->bests().Find("race")->result);
}

// The service checks an entry by driving it again, which takes long: frames go on meanwhile,
// and an answer for a run the panel no longer shows keeps its key but fills no panel.
TEST_F(LeaderboardTest, ASlowServiceStallsNoFrameAndALateAnswerFillsNoLaterPanel) {
  holdSubmits = true;
  submitBody = R"({"status":"accepted","event":"race","rank":4,"best":true,"key":"k-late"})";
  Build();
  RunRace(12.0);
  const int frameBefore = engine::Time::frameCount();
  for (int i = 0; i < 30; ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(engine::Time::frameCount(), frameBefore + 30);
  EXPECT_EQ(client->phase(), Phase::kSubmitting);
  EXPECT_EQ(board->status->text(), game::LeaderboardPanel::kWaitingText);
  EXPECT_EQ(Submits().size(), 1U);

  // "Tentar de novo" while the first entry is still being checked; that run times out.
  race->timeLimit = 1.0F;
  ASSERT_TRUE(race->Retry());
  StepSeconds(1.5);
  ASSERT_EQ(race->state(), game::EventState::kIdle);
  Release();
  Settle();
  // The timed-out run was not entered; its own table came, the late answer did not replace it.
  EXPECT_EQ(Submits().size(), 1U);
  EXPECT_EQ(client->phase(), Phase::kShown);
  EXPECT_EQ(board->position->text(), "Sua posição: 2");
  for (int i = 0; i < 20; ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(board->position->text(), "Sua posição: 2");
  EXPECT_EQ(client->keys().Find("Rita"), "k-late");
}

// Guests share names by device id prefix: they see the table but are not entered. A drive that
// is not recorded (a replay being checked) asks the service nothing.
TEST_F(LeaderboardTest, GuestsSeeTheTableAndUnrecordedDrivesAskNothing) {
  LogIn(game::LoginTypes::Guest, "Visitante_tes");
  Build();
  RunRace(12.0);
  Settle();
  EXPECT_TRUE(Submits().empty());
  ASSERT_EQ(Tables().size(), 1U);
  EXPECT_EQ(Tables()[0].player, "Visitante_tes");
  EXPECT_EQ(client->phase(), Phase::kShown);
  EXPECT_EQ(RowsShown(), 3);
  EXPECT_EQ(board->note->text(), LeaderboardClient::kGuestText);

  Restart();
  LogIn(game::LoginTypes::Facebook, "Rita");
  Build(false);
  RunRace(12.0);
  for (int i = 0; i < 20; ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(client->phase(), Phase::kIdle);
  EXPECT_EQ(Tables().size(), 1U);
  EXPECT_TRUE(Submits().empty());
  EXPECT_FALSE(board->gameObject().activeSelf());
}

TEST(LeaderboardAnswersTest, TablesAndAnswersAreReadDefensively) {
  std::string problem;
  EXPECT_FALSE(game::LeaderboardBoard::Parse("not json", problem));
  EXPECT_FALSE(game::LeaderboardBoard::Parse(R"({"event":"race"})", problem));
  std::string many = R"({"event":"race","player":null,"top":[)";
  for (int i = 1; i <= 12; ++i) {
    many += std::string(i > 1 ? "," : "") + R"({"rank":)" + std::to_string(i) +
            R"(,"name":"a\u0007b)" + std::string(60, 'x') + R"(","result":1e39})";
  }
  many += "]}";
  const auto board = game::LeaderboardBoard::Parse(many, problem);
  ASSERT_TRUE(board) << problem;
  EXPECT_EQ(board->top.size(), game::LeaderboardBoard::kTop);
  EXPECT_FALSE(board->player);
  EXPECT_EQ(board->top[0].name.substr(0, 3), "abx");  // the bell is gone, the rest cut
  EXPECT_LE(board->top[0].name.size(), 40U);
  EXPECT_EQ(board->top[0].result, 0.0F);  // out of range is no result

  using Status = game::SubmitAnswer::Status;
  EXPECT_EQ(game::SubmitAnswer::From(false, 0, "").status, Status::kFailed);
  EXPECT_EQ(game::SubmitAnswer::From(true, 200, R"({"status":"busy"})").status, Status::kFailed);
  // A key that could not travel in a header is not taken.
  const auto odd = game::SubmitAnswer::From(
      true, 200, R"({"status":"accepted","rank":3,"best":true,"key":"a b\r\nX: y"})");
  EXPECT_EQ(odd.status, Status::kAccepted);
  EXPECT_EQ(odd.rank, 3);
  EXPECT_TRUE(odd.best);
  EXPECT_EQ(odd.key, "");
  EXPECT_EQ(game::ShownText("a\x01ção", 3), "aç");
  EXPECT_EQ(game::ShownText("ação", 2), "a");  // never half a character
}

}  // namespace
