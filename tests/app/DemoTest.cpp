#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/DemoWebService.h"
#include "engine/core/StateHash.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

// A final newline adds no empty entry, so lines.back() is the last printed line, which the hash
// check relies on.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The summary's "name: value" facts.
std::map<std::string, std::string> Facts(const std::string& summary) {
  std::map<std::string, std::string> facts;
  for (const std::string& line : Lines(summary)) {
    // Splits at the first ": " only, so a value may contain another one. Lines without it are
    // skipped, and a repeated name keeps its last value.
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) facts[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return facts;
}

// Reads the number at the front and ignores the rest: "2 of 6" gives 2. Text without a leading
// number, including the empty text of an absent fact, gives 0.
int Leading(const std::string& text) {
  return std::atoi(text.c_str() + (text.starts_with("+") ? 1 : 0));
}

// The coins a fact in brackets adds, "... (+2500 coins)".
int Bracketed(const std::string& text) {
  // The last "(+" counts. In "corvantel-demo (+2500 coins)" it is at index 15, so reading starts
  // at 17 and gives 2500; without one the fact adds nothing.
  const std::size_t open = text.rfind("(+");
  return open == std::string::npos ? 0 : std::atoi(text.c_str() + open + 2);
}

testing_support::RunResult RunDemo(const std::string& binary, int seed) {
  // The summary alone on stdout; the log goes to stderr.
  return testing_support::RunCommand(
      "'" + binary + "' --headless --demo --seed " + std::to_string(seed), false);
}

// Two sessions side by side: each is minutes of an unoptimised build, and they share nothing
// (each has its own data directory and web service port).
std::pair<testing_support::RunResult, testing_support::RunResult> RunTwoDemos(
    const std::string& first, const std::string& second, int seed) {
  auto other = std::async(std::launch::async, [&] { return RunDemo(second, seed); });
  testing_support::RunResult one = RunDemo(first, seed);
  return {std::move(one), other.get()};
}

// One city event's line of the summary: "  the race: 1:12.4, Bronze (150 coins), paid +150 coins".
struct EventLine {
  std::string result;
  std::string medal;
  int worth = -1;  // the medal's coins, as the event priced it
  int paid = -1;   // what the wallet gained as the run ended
};

std::map<std::string, EventLine> EventLines(const std::string& summary) {
  static const std::regex line(
      R"(  (the race|the drift zone|the delivery): (.+), (Ouro|Prata|Bronze|Sem medalha) \((\d+) coins\), paid \+(-?\d+) coins)");
  std::map<std::string, EventLine> events;
  for (const std::string& text : Lines(summary)) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    events[m[1].str()] = {m[2].str(), m[3].str(), std::stoi(m[4].str()), std::stoi(m[5].str())};
  }
  return events;
}

TEST(DemoCommandLine, TakesASeedAndRefusesWhatItCannotHonour) {
  std::string error;
  const auto demo = app::ParseCommandLine({"--headless", "--demo", "--seed", "-7"}, error);
  ASSERT_TRUE(demo) << error;
  EXPECT_TRUE(demo->demo);
  // A value starting with a dash is taken as the seed, not as another flag.
  EXPECT_EQ(demo->seed, -7);
  EXPECT_EQ(app::ParseCommandLine({"--demo"}, error)->seed, 12345);
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--demo", "--seed"},
                                              {"--demo", "--seed", "7x"},
                                              {"--demo", "--scene", "Menu"},
                                              {"--demo", "--screenshot", "a.png"}}) {
    // Cleared for each case, so a message left by the previous one cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(app::ParseCommandLine(bad, error)) << bad.back();
    EXPECT_FALSE(error.empty());
  }
}

TEST(DemoWebService, AnswersKnownCodesWithCoinsAndOthersWithUndefined) {
  // The second code holds a space, &, =, / and a non-ASCII letter, which would split or garble the
  // query if either side skipped the percent-encoding. Its negative amount shows that the sign
  // survives.
  app::DemoWebService service({{"abc", 500}, {"a b&c=d/é", -100}});
  ASSERT_TRUE(service.Start());
  httplib::Client client("127.0.0.1", service.port());
  const struct {
    std::string code;
    std::string body;
  } cases[] = {{"abc", "500"}, {"a b&c=d/é", "-100"}, {"ABC", "undefined"}, {"", "undefined"}};
  // An unknown code is still a 200 answer; only the body tells it apart. "ABC" misses because
  // codes are case-sensitive.
  for (const auto& c : cases) {
    // The client percent-encodes the value, as the game does.
    const auto answer = client.Get("/zelta/reward", httplib::Params{{"code", c.code}}, {});
    ASSERT_TRUE(answer) << c.code;
    EXPECT_EQ(answer->status, 200) << c.code;
    EXPECT_EQ(answer->body, c.body) << c.code;
  }
  // One request per case, read before the request to the other path below.
  EXPECT_EQ(service.requests(), 4);
  EXPECT_EQ(client.Get("/elsewhere")->status, 404);
}

TEST(StateHash, SeparatesTextsAndFollowsEveryByte) {
  const auto hash = [](std::vector<std::string> texts) {
    engine::StateHash h;
    for (const std::string& t : texts)
      h.Add(t);
    return h.value();
  };
  EXPECT_EQ(hash({"ab", "c"}), hash({"ab", "c"}));
  EXPECT_NE(hash({"ab", "c"}), hash({"a", "bc"}));
  EXPECT_NE(hash({"coins 100"}), hash({"coins 101"}));
  EXPECT_NE(hash({}), hash({""}));
  // FNV-1a's published value for "a", then the separator byte.
  engine::StateHash one;
  one.Add("a");
  std::uint64_t expected = 14695981039346656037ULL;
  for (const unsigned char byte :
       {static_cast<unsigned char>('a'), static_cast<unsigned char>(0xFF)}) {
    expected = (expected ^ byte) * 1099511628211ULL;
  }
  EXPECT_EQ(one.value(), expected);
}

// The whole session, twice with one seed: it must run through, keep its books, and print the
// same summary and hash both times.
TEST(Demo, RunsThroughAndRepeatsItsSummaryAndHash) {
  const auto [first, second] = RunTwoDemos(CORVANTEL_BINARY, CORVANTEL_BINARY, 4242);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(first.output, second.output);

  const std::vector<std::string> lines = Lines(first.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("state hash: [0-9a-f]{16}")))
      << lines.back();
  std::map<std::string, std::string> facts = Facts(first.output);
  EXPECT_EQ(facts["coins before"], "15000") << "a new player starts with the first-run wallet";
  std::smatch bought;
  ASSERT_TRUE(std::regex_match(facts["car bought"], bought,
                               std::regex(R"((\w+) for (\d+) coins, selected)")))
      << facts["car bought"];
  const int price = std::stoi(bought[2].str());
  EXPECT_GT(price, 0) << "the first-run car is free; the demo buys another";
  EXPECT_EQ(facts["code redeemed"], "corvantel-demo (+2500 coins)");
  EXPECT_TRUE(std::regex_match(facts["car painted"],
                               std::regex(R"(yes, body [01]\.\d\d [01]\.\d\d [01]\.\d\d, saved)")))
      << facts["car painted"];
  EXPECT_GT(Leading(facts["tutorial pages tapped"]), 0) << "a first drive shows the tutorial";
  EXPECT_GT(Leading(facts["score runs banked"]), 0);
  EXPECT_NE(facts["police that noticed the player"].find(" of 6"), std::string::npos);
  EXPECT_GT(Leading(facts["police that noticed the player"]), 0);
  EXPECT_GT(Leading(facts["traffic cars met"]), 0) << "the drive goes through traffic";
  // The drive ends a chase both ways: an arrest and an escape.
  EXPECT_GE(Leading(facts["busted"]), 1) << first.output;
  EXPECT_GE(Leading(facts["escaped"]), 1) << first.output;
  EXPECT_GT(Leading(facts["escape bonus"]), 0);
  EXPECT_TRUE(facts["GPS arrival"].starts_with("yes, after ")) << facts["GPS arrival"];
  // The drive's clock starts at noon and runs 30 s of game time an hour, so it has gone past
  // noon by at least the GPS drive's time (past midnight too on a long drive: 24 hours wrap).
  std::smatch clock;
  ASSERT_TRUE(std::regex_match(facts["time of day"], clock, std::regex("(\\d\\d):(\\d\\d)")))
      << facts["time of day"];
  const double hours = std::stod(clock[1].str()) + std::stod(clock[2].str()) / 60.0;
  const double gpsSeconds =
      std::stod(facts["GPS arrival"].substr(std::string("yes, after ").size()));
  const double sinceNoon = std::fmod(hours + 12.0, 24.0);
  EXPECT_GE(sinceNoon, std::fmod(gpsSeconds / 30.0, 24.0) - 1.0 / 60.0) << facts["time of day"];
  EXPECT_EQ(facts["car shop entered"], "yes");
  // One of each event, each finished, and each medal paid what it is worth as the run ended.
  EXPECT_EQ(facts["events completed"], "3") << first.output;
  const std::map<std::string, EventLine> events = EventLines(first.output);
  int medalCoins = 0;
  for (const char* name : {"the race", "the drift zone", "the delivery"}) {
    SCOPED_TRACE(name);
    const auto found = events.find(name);
    ASSERT_NE(found, events.end()) << first.output;
    const EventLine& event = found->second;
    EXPECT_EQ(event.paid, event.worth);
    EXPECT_EQ(event.worth > 0, event.medal != "Sem medalha") << event.medal;
    medalCoins += event.paid;
  }
  EXPECT_EQ(Leading(facts["event medals"]), medalCoins);
  // The drift pilot really drifts in the zone: the score system's own drift points, a medal's
  // worth of them.
  const EventLine& drift = events.at("the drift zone");
  std::smatch points;
  ASSERT_TRUE(std::regex_match(drift.result, points, std::regex(R"((\d+) pontos)")))
      << drift.result;
  EXPECT_GT(std::stoi(points[1].str()), 0);
  EXPECT_NE(drift.medal, "Sem medalha") << drift.result;
  EXPECT_EQ(facts["back in the menu"], "yes");
  EXPECT_EQ(facts["errors logged"], "0");
  EXPECT_EQ(facts.count("stopped at"), 0U);
  // Every coin is accounted for: the wallet after is the one before and what came and went.
  const int expected = Leading(facts["coins before"]) + Leading(facts["daily reward"]) +
                       Bracketed(facts["code redeemed"]) - price +
                       Bracketed(facts["score runs banked"]) + Leading(facts["escape bonus"]) +
                       Leading(facts["event medals"]);
  EXPECT_EQ(Leading(facts["coins after"]), expected) << first.output;
}

// Ctrl-C or a TERM mid-session leaves no temporary data directory behind.
TEST(Demo, ASignalStopsTheSessionAndItsDataDirectoryGoesWithIt) {
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    const testing_support::TempDir temp;
    // Waits for the session's directory, lets it play a moment, then signals it.
    const std::string dir = (temp.path() / "tmp").string();
    std::filesystem::create_directory(dir);
    const std::string scriptPath = (temp.path() / "signal.sh").string();
    std::ofstream(scriptPath) << "TMPDIR='" << dir << "' '" CORVANTEL_BINARY
                              << "' --headless --demo >/dev/null 2>&1 &\n"
                              << "pid=$!\n"
                              << "for i in $(seq 400); do ls '" << dir
                              << "' | grep -q corvantel-demo && break; sleep 0.05; done\n"
                              << "sleep 1\nkill -" << signal << " $pid\nwait $pid\n"
                              << "echo \"exit $?\"\nls '" << dir << "'\n";
    const testing_support::RunResult r = testing_support::RunCommand("bash '" + scriptPath + "'");
    const int code = std::string(signal) == "INT" ? 130 : 143;
    EXPECT_NE(r.output.find("exit " + std::to_string(code)), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("corvantel-demo"), std::string::npos) << r.output;
  }
}

// The optimised build must play the same session: a release build next to this one (made by
// scripts/demo-check) is compared when it is at least as new as the game under test.
TEST(Demo, ReleaseBuildGivesTheSameHash) {
  namespace fs = std::filesystem;
  const fs::path release = CORVANTEL_RELEASE_BINARY;
  std::error_code error;
  if (!fs::exists(release, error) ||
      fs::last_write_time(release, error) < fs::last_write_time(CORVANTEL_BINARY, error)) {
    GTEST_SKIP() << "no up-to-date release build; scripts/demo-check builds and compares one";
  }
  const auto [dev, optimised] = RunTwoDemos(CORVANTEL_BINARY, release.string(), 12345);
  ASSERT_EQ(dev.exitCode, 0) << dev.output;
  ASSERT_EQ(optimised.exitCode, 0) << optimised.output;
  EXPECT_EQ(dev.output, optimised.output);
}

}  // namespace
