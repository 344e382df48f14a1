#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game/events/CityEvent.h"
#include "game/events/LeaderboardClient.h"
#include "game/events/LeaderboardPanel.h"
#include "game/replay/EventEntry.h"
#include "game/replay/ReplayFile.h"
#include "tests/game/events/LeaderboardFixture.h"
#include "tests/server/web/WebServiceProcess.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Phase = game::LeaderboardClient::Phase;

// The game's client against the real corvantel-web, whose verifier is a stand-in game that
// prints the claim line it is told to: the contract between the two, end to end.
class LeaderboardServiceEndToEndTest : public game_events_tests::LeaderboardScene {
 protected:
  void SetUp() override {
    const std::string script = dir.str() + "/game";
    std::ofstream(script) << "#!/bin/sh\ncat '" << dir.str() << "/line'\n";
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_TRUE(web.Start({"--game", script})) << web.problem();
    UseService(web.Url());
    LogIn(game::LoginTypes::Facebook, "Rita");
  }

  // Real entries over a small replay of this build; the stand-in finds what they claim, or
  // `lie` points more when set.
  void Build() {
    LeaderboardScene::Build(
        [this](const game::CityEvent& event, const game::EventOutcome& outcome) {
          game::ReplayFile file;
          file.buildVersion = game::ReplayFile::ThisBuild();
          file.scene = "Gameplay";
          file.screenWidth = 1280;
          file.screenHeight = 720;
          file.frames.resize(12);
          game::EventEntry entry;
          entry.eventId = event.id;
          entry.kind = game::EventKindOf(event);
          entry.player = game::LeaderboardClient::EntrantName();
          entry.car = "Hatch01";
          entry.completed = outcome.completed;
          entry.result = outcome.result;
          entry.finishFrame = 11;
          entry.stateHash = 0x0123456789abcdefULL;
          entry.replay = file.Encode();
          game::EventEntry found = entry;
          if (lie) found.result -= 3.0F;
          std::ofstream(dir.str() + "/line") << found.ClaimLine() << "\n";
          return std::optional<std::string>(entry.Encode());
        });
  }

  testing_support::TempDir dir;
  testing_support::WebServiceProcess web{{"--no-seed"}};
  bool lie = false;
};

TEST_F(LeaderboardServiceEndToEndTest, EntriesAreRankedTheKeyKeepsTheNameAndALieIsRefused) {
  Build();
  RunRace(12.0);
  Settle(60);
  ASSERT_EQ(client->phase(), Phase::kShown) << client->reason() << "\n" << web.Output();
  const std::string key = client->keys().Find("Rita");
  EXPECT_FALSE(key.empty());
  ASSERT_EQ(RowsShown(), 1);
  EXPECT_EQ(board->rows[0].name->text(), "Rita");
  EXPECT_EQ(board->rows[0].car->text(), "Hatch01");
  EXPECT_EQ(board->rows[0].result->text(), hud->resultText->text());
  EXPECT_EQ(board->ownRow(), 0);
  EXPECT_EQ(board->position->text(), "Sua posição: 1");

  // A better run under the same name: the stored key goes with it, so the name is still hers.
  RunRace(8.0);
  const std::string better = hud->resultText->text();
  Settle(60);
  ASSERT_EQ(client->phase(), Phase::kShown) << client->reason();
  EXPECT_EQ(board->rows[0].result->text(), better);
  EXPECT_EQ(client->keys().Find("Rita"), key);

  // A claim the replay does not come to: refused with the service's reason, the best kept.
  lie = true;
  RunRace(6.0);
  const float best = events->bests().Find("race")->result;
  Settle(60);
  EXPECT_EQ(client->phase(), Phase::kFailed);
  EXPECT_EQ(board->status->text(), "A repetição não reproduz o resultado");
  EXPECT_EQ(RowsShown(), 0);
  EXPECT_FLOAT_EQ(events->bests().Find("race")->result, best);
}

}  // namespace
