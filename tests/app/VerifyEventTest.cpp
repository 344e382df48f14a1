/*
 * Checks the --verify-event option at two levels: the command-line parser is called in process,
 * then the game binary is run on replay files. The second test records one short drive and uses it
 * three times, once as it is and twice spoilt, so the exit codes can be told apart on files that
 * share one source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/core/AtomicFile.h"
#include "game/replay/ReplayFile.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

TEST(VerifyEvent, IsAHeadlessReplaysCheck) {
  std::string error;
  const auto ok = app::ParseCommandLine(
      {"--headless", "--replay", "f.replay", "--verify-event", "zona-leste"}, error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->verifyEvent, "zona-leste");
  // Each line breaks one rule: no replay, no --headless, no event name, and a screenshot asked for
  // on top of an otherwise accepted line.
  const std::vector<std::vector<std::string>> refused = {
      {"--headless", "--verify-event", "zona"},
      {"--replay", "f.replay", "--verify-event", "zona"},
      {"--headless", "--replay", "f.replay", "--verify-event"},
      {"--headless", "--replay", "f.replay", "--verify-event", "zona", "--screenshot", "a.png"},
  };
  for (const auto& args : refused) {
    EXPECT_FALSE(app::ParseCommandLine(args, error)) << args.size();
    EXPECT_FALSE(error.empty());
  }
}

// A drive in which the event never finished says so (1); a file the game refuses is told
// apart from that (2), with the reason on stderr.
TEST(VerifyEvent, ADriveWithoutTheRunSaysNoneAndARefusedFileExitsTwo) {
  const testing_support::TempDir temp;
  const std::string file = (temp.path() / "short.replay").string();
  const auto drive = testing_support::RunCommand(
      "CORVANTEL_DATA_DIR=" + Quoted(temp.str()) + " " + Quoted(CORVANTEL_BINARY) +
          " --headless --scene Gameplay --frames 90 --replay-out " + Quoted(file) + " 2>/dev/null",
      false);
  ASSERT_EQ(drive.exitCode, 0) << drive.output;
  // Standard error is thrown away here, so the exact comparison below covers standard output
  // alone.
  const auto none =
      testing_support::RunCommand(Quoted(CORVANTEL_BINARY) + " --headless --replay " +
                                      Quoted(file) + " --verify-event entrega-oeste 2>/dev/null",
                                  false);
  EXPECT_EQ(none.exitCode, 1) << none.output;
  EXPECT_EQ(none.output, "event result: none\n");

  std::string error;
  auto other = game::ReplayFile::Load(file, error);
  ASSERT_TRUE(other) << error;
  // Encoded before the version is changed, so the cut case can only be refused for its missing
  // last 20 bytes and not for its build.
  const std::string good = other->Encode();
  other->buildVersion = "0.0.1-other";
  const std::string bytes = other->Encode();
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"cut", good.substr(0, good.size() - 20), "cut short"},
      {"other", bytes, "recorded by Corvantel 0.0.1-other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (temp.path() / (std::string(c.name) + ".replay")).string();
    engine::AtomicFile::Replace(path, c.bytes);
    // The order of the redirects keeps standard error and drops standard output, so a reason
    // printed to the wrong stream would not be found.
    const auto refused = testing_support::RunCommand(
        Quoted(CORVANTEL_BINARY) + " --headless --replay " + Quoted(path) +
            " --verify-event entrega-oeste 2>&1 >/dev/null",
        false);
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_NE(refused.output.find(c.reason), std::string::npos) << refused.output;
  }
}

}  // namespace
