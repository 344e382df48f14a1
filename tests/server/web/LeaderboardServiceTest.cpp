/*
 * Signed-up runs are posted to a real web service, which has a game program replay each one and
 * keeps it only if the outcome matches the claim. Most tests use a shell script as that game:
 * files in a temporary directory tell it what to print and how long to sleep, and a mark it leaves
 * shows whether it was run. The last test records a drive and verifies it with the real game
 * binary. Requests go over raw sockets, so the tests choose the headers and timeouts themselves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/replay/EventEntry.h"
#include "game/replay/ReplayFile.h"
#include "tests/server/web/WebServiceProcess.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing_support::WebServiceProcess;

struct Answer {
  int status = 0;
  Json body;
};

// With exceptions turned off, a body that is not JSON becomes a discarded value instead of a
// throw, so the status can still be compared and printed.
Answer Parse(const testing_support::RawAnswer& raw) {
  Answer answer{raw.status, Json::parse(raw.body, nullptr, false)};
  return answer;
}

Answer Submit(int port, const std::string& body, const std::string& key = "",
              int timeoutSeconds = 30) {
  std::string request =
      "POST /zelta/leaderboard/submit HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/octet-stream\r\nConnection: close\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\n";
  // An empty key sends no header at all, which is how a player without a key submits.
  if (!key.empty()) request += "X-Player-Key: " + key + "\r\n";
  return Parse(testing_support::RawRequest(port, request + "\r\n" + body, timeoutSeconds));
}

Answer Board(int port, const std::string& query) {
  return Parse(testing_support::Get(port, "/zelta/leaderboard?" + query));
}

// A claim over a small replay of this build; the stand-in game below says what it finds.
game::EventEntry Entry(const std::string& player, float result,
                       const std::string& build = game::ReplayFile::ThisBuild()) {
  game::ReplayFile file;
  file.buildVersion = build;
  file.scene = "Gameplay";
  file.screenWidth = 1280;
  file.screenHeight = 720;
  file.frames.resize(12);
  game::EventEntry entry;
  entry.eventId = "zona-leste";
  entry.kind = "drift";
  entry.player = player;
  entry.car = "Hatch01";
  entry.completed = true;
  entry.result = result;
  entry.finishFrame = 11;
  entry.stateHash = 0xabcdef0123456789ULL;
  entry.replay = file.Encode();
  return entry;
}

// corvantel-web with a stand-in for the game: it notes that it ran, waits `sleep` seconds when
// that file is there and prints the line in `line`.
class LeaderboardServiceTest : public ::testing::Test {
 protected:
  // Must come before any submission. The script leaves its mark before it sleeps, so a test can
  // tell that a replay is under way. A test also has to call Finds before a run that reaches the
  // script, or there is no line to print.
  void Serve(const std::vector<std::string>& extra = {}) {
    const std::string script = dir.str() + "/game";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the service can run it.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "d='" << dir.str() << "'\n"
                          << "touch \"$d/ran\"\n"
                          << "[ -f \"$d/sleep\" ] && sleep \"$(cat \"$d/sleep\")\"\n"
                          << "cat \"$d/line\"\n";
    fs::permissions(script, fs::perms::owner_all);
    std::vector<std::string> args = {"--game", script};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(web.Start(args)) << web.problem();
  }
  // The line the stand-in prints: what replaying `entry` comes to.
  void Finds(const game::EventEntry& entry) {
    std::ofstream(dir.str() + "/line") << entry.ClaimLine() << "\n";
  }
  // Removes the mark as it reads it, so each call answers only for the time since the last one.
  bool Ran() {
    const bool ran = fs::exists(dir.str() + "/ran");
    fs::remove(dir.str() + "/ran");
    return ran;
  }
  void ExpectRefused(const Answer& answer, int status, const std::string& reason) {
    EXPECT_EQ(answer.status, status) << answer.body;
    EXPECT_EQ(answer.body.value("status", ""), "refused") << answer.body;
    EXPECT_EQ(answer.body.value("reason", ""), reason) << answer.body;
  }

  // Declared before web, so it is destroyed after it: the script and its files outlast the service
  // that uses them.
  testing_support::TempDir dir;
  WebServiceProcess web{{"--no-seed"}};
};

// A run that replays as claimed is kept and ranked; its name is then the key's; a claim that
// differs from the replay, a damaged or cut file and another build's replay are refused, the
// last three before the game is run at all.
TEST_F(LeaderboardServiceTest, OnlyARunThatReplaysAsClaimedIsKept) {
  Serve();
  const game::EventEntry ana = Entry("ana", 1234.5F);
  Finds(ana);
  const Answer first = Submit(web.port(), ana.Encode());
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.body["status"], "accepted");
  EXPECT_EQ(first.body["event"], "zona-leste");
  EXPECT_EQ(first.body["rank"], 1);
  EXPECT_EQ(first.body["best"], true);
  const std::string key = first.body.value("key", "");
  ASSERT_EQ(key.size(), 48U) << first.body;
  // Also clears the mark, without which the check after the two refusals would see this run.
  EXPECT_TRUE(Ran());

  ExpectRefused(Submit(web.port(), ana.Encode()), 403, "este nome pertence a outro jogador");
  ExpectRefused(Submit(web.port(), ana.Encode(), "not-the-key"), 403,
                "este nome pertence a outro jogador");
  EXPECT_FALSE(Ran()) << "a name taken is refused before the game runs";

  // Slower work by the same player, with the right key: 900 is below 1234.5, so it is accepted but
  // is not the best, and the rank still comes from the first run.
  const game::EventEntry worse = Entry("ana", 900.0F);
  Finds(worse);
  const Answer again = Submit(web.port(), worse.Encode(), key);
  ASSERT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(again.body["best"], false);
  EXPECT_EQ(again.body["rank"], 1);
  EXPECT_FALSE(again.body.contains("key"));

  // The result edited in the file (its checksum made good again): the replay says otherwise.
  game::EventEntry edited = Entry("bia", 1234.5F);
  Finds(edited);
  edited.result = 5000.0F;
  ExpectRefused(Submit(web.port(), edited.Encode()), 422, "a repetição não reproduz o resultado");
  EXPECT_TRUE(Ran());
  game::EventEntry otherState = Entry("bia", 1234.5F);
  otherState.stateHash ^= 1U;
  ExpectRefused(Submit(web.port(), otherState.Encode()), 422,
                "a repetição não reproduz o resultado");
  EXPECT_TRUE(Ran());

  std::string damaged = Entry("bia", 1.0F).Encode();
  // One flipped bit in the middle; the length stays right, so only a check of the content can
  // notice it.
  damaged[damaged.size() / 2] ^= 0x10;
  const std::string whole = Entry("bia", 1.0F).Encode();
  ExpectRefused(Submit(web.port(), damaged), 422, "arquivo danificado");
  ExpectRefused(Submit(web.port(), whole.substr(0, whole.size() - 9)), 422, "arquivo danificado");
  ExpectRefused(Submit(web.port(), "not an entry at all"), 422, "arquivo danificado");
  game::EventEntry notAReplay = Entry("bia", 1.0F);
  // The entry itself is encoded properly here, and it is the replay inside that cannot be read.
  notAReplay.replay = "GIF89a and not a drive";
  ExpectRefused(Submit(web.port(), notAReplay.Encode()), 422, "arquivo danificado");
  ExpectRefused(Submit(web.port(), Entry("bia", 1.0F, "0.0.1-other").Encode()), 422,
                "versão diferente do jogo");
  // The hex escape takes the following a with it, so the name is b, i and the single byte 0x1A, a
  // control character.
  game::EventEntry badName = Entry("bi\x01a", 1.0F);
  ExpectRefused(Submit(web.port(), badName.Encode()), 422, "nome de jogador inválido");
  // The mark was last cleared after the state hash case, so this one check covers all the
  // submissions since.
  EXPECT_FALSE(Ran()) << "nothing damaged or foreign reaches the game";

  const Answer table = Board(web.port(), "event=zona-leste&player=ana");
  ASSERT_EQ(table.status, 200) << table.body;
  EXPECT_EQ(table.body["kind"], "drift");
  ASSERT_EQ(table.body["top"].size(), 1U) << table.body;
  EXPECT_EQ(table.body["top"][0]["name"], "ana");
  EXPECT_EQ(table.body["top"][0]["car"], "Hatch01");
  // 1234.5 has an exact binary form, so float, JSON and double compare equal without a tolerance.
  EXPECT_EQ(table.body["top"][0]["result"], 1234.5);
  // Ten characters, the length of a date written YYYY-MM-DD.
  EXPECT_EQ(table.body["top"][0]["date"].get<std::string>().size(), 10U);
  EXPECT_EQ(table.body["player"]["rank"], 1);
  EXPECT_TRUE(Board(web.port(), "event=zona-leste&player=bia").body["player"].is_null());
  EXPECT_EQ(Board(web.port(), "player=ana").status, 400);

  // Over the cap the body is not even read.
  const testing_support::RawAnswer huge = testing_support::RawRequest(
      web.port(), "POST /zelta/leaderboard/submit HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                      std::to_string(game::EventEntry::kMaxBytes + 1) + "\r\n\r\n");
  // The request announces one byte too many and sends no body, so an answer can only come from the
  // header.
  EXPECT_EQ(huge.status, 413);
  // The key and the replay never reach the log.
  EXPECT_EQ(web.Output().find(key), std::string::npos);
  // Shows that the log does record submissions, so the absence of the key above is not just an
  // empty log.
  EXPECT_NE(web.Output().find("leaderboard 200 accepted"), std::string::npos) << web.Output();
}

// A replay that runs for ever is cut at its bound; with every worker busy and the queue full
// the next one is told to come back.
TEST_F(LeaderboardServiceTest, ALongRunIsCutAndAFullQueueSaysBusy) {
  // One worker and no waiting places: a single run in progress is enough to make the service full.
  Serve({"--verify-seconds", "1", "--verify-workers", "1", "--verify-queue", "0"});
  std::ofstream(dir.str() + "/sleep") << "30\n";
  const game::EventEntry slow = Entry("caio", 10.0F);
  Finds(slow);
  auto pending = std::async(std::launch::async, [&] { return Submit(web.port(), slow.Encode()); });
  for (int i = 0; i < 200 && !fs::exists(dir.str() + "/ran"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const Answer busy = Submit(web.port(), Entry("dora", 10.0F).Encode());
  EXPECT_EQ(busy.status, 503) << busy.body;
  EXPECT_EQ(busy.body["status"], "busy");
  // The script would sleep for 30 seconds, so an answer within 10 shows it was cut off and not
  // waited for.
  const auto started = std::chrono::steady_clock::now();
  ExpectRefused(pending.get(), 422, "tempo de verificação esgotado");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// The real thing: a drive recorded by the game with the demo's pilot, the run it met submitted
// and replayed by the game; the same entry with its result edited is refused.
TEST(LeaderboardGame, ARecordedRunIsVerifiedByTheGameAndAnEditedOneIsNot) {
#if defined(__SANITIZE_THREAD__)
  // Returns from the test, so nothing below runs in such a build.
  GTEST_SKIP() << "minutes of drive under ThreadSanitizer; the stand-in tests cover the threads";
#endif
  const testing_support::TempDir dir;
  const std::string file = dir.str() + "/run.entry";
  fs::create_directories(dir.path() / "data");
  const auto recorded = testing_support::RunCommand("CORVANTEL_DATA_DIR='" + dir.str() +
                                                        "/data' '" CORVANTEL_ENTRY_FIXTURE "' '" +
                                                        file + "' ana 2>/dev/null",
                                                    false);
  ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
  std::string error;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto entry = game::EventEntry::Decode(bytes, error);
  ASSERT_TRUE(entry) << error;
  // The recorder prints the claim as well, which ties the decoded file to the run that was driven.
  EXPECT_NE(recorded.output.find(entry->ClaimLine()), std::string::npos) << recorded.output;
  game::EventEntry edited = *entry;
  edited.player = "bia";
  // Always edited for the better: more points in a drift, fewer seconds otherwise. The other name
  // keeps this entry clear of ana's, so the refusal comes from the replay and not from a taken
  // name.
  edited.result = edited.kind == "drift" ? edited.result + 100.0F : edited.result - 10.0F;

  WebServiceProcess web{{"--no-seed"}};
  ASSERT_TRUE(web.Start(
      {"--game", CORVANTEL_GAME_BINARY, "--verify-workers", "2", "--verify-seconds", "400"}))
      << web.problem();
  // The client waits 450 seconds, longer than the 400 the service allows a replay, so the
  // service's own verdict arrives first. With two workers both entries can be replayed at once.
  auto honest = std::async(std::launch::async, [&] { return Submit(web.port(), bytes, "", 450); });
  const Answer cheat = Submit(web.port(), edited.Encode(), "", 450);
  const Answer accepted = honest.get();
  ASSERT_EQ(accepted.status, 200) << accepted.body << web.Output();
  EXPECT_EQ(accepted.body["status"], "accepted");
  EXPECT_EQ(accepted.body["event"], entry->eventId);
  // The recorded drive may be a race or delivery that was not finished. That run is still
  // accepted, but its rank is null and the table stays empty.
  const bool ranked = entry->completed || entry->kind == "drift";
  EXPECT_EQ(accepted.body["rank"], ranked ? Json(1) : Json(nullptr));
  EXPECT_EQ(cheat.status, 422) << cheat.body;
  EXPECT_EQ(cheat.body.value("reason", ""), "a repetição não reproduz o resultado");
  const Answer table = Board(web.port(), "event=" + entry->eventId + "&player=ana");
  EXPECT_EQ(table.body["kind"], entry->kind);
  EXPECT_EQ(table.body["top"].size(), ranked ? 1U : 0U) << table.body;
}

}  // namespace
