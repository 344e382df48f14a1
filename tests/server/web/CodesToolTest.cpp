/*
 * The tests run the web service's codes subcommands as an operator would and judge them by exit
 * code and printed text. Fixtures started with --no-seed have no welcome code, so what a listing
 * shows comes from the test's own commands. Exit code 0 means done, 2 a refused command line or
 * request, and 1 a database that cannot be opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/server/web/WebServiceProcess.h"
#include "tests/support/RunCommand.h"

namespace {

using testing_support::WebServiceProcess;

TEST(CodesToolTest, AddsListsAndRevokesLowerCasedCodes) {
  WebServiceProcess web({"--no-seed"});
  ASSERT_TRUE(web.problem().empty()) << web.problem();
  EXPECT_EQ(web.Tool({"codes", "add", "VERÃO", "--coins", "250", "--uses", "3"}).exitCode, 0);
  EXPECT_EQ(
      web.Tool({"codes", "add", "natal", "--coins", "100", "--expires", "2999-12-25"}).exitCode, 0);
  const WebServiceProcess::ToolResult list = web.Tool({"codes", "list"});
  ASSERT_EQ(list.exitCode, 0);
  EXPECT_NE(list.out.find("verão"), std::string::npos) << list.out;
  // Looks for the plain ASCII start of VERÃO, so the check does not hang on how the accented
  // capital is encoded.
  EXPECT_EQ(list.out.find("VER"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("2999-12-25"), std::string::npos) << list.out;
  // verão was added first but sorts after natal, so an alphabetical listing would fail here.
  EXPECT_LT(list.out.find("verão"), list.out.find("natal"));

  EXPECT_EQ(web.Tool({"codes", "revoke", "Natal"}).exitCode, 0);
  const std::string after = web.Tool({"codes", "list"}).out;
  // Cut from natal onward, so that a mark on a row above it cannot satisfy the check. If natal
  // were absent, substr would throw and the test would fail.
  const std::string natal = after.substr(after.find("natal"));
  EXPECT_NE(natal.find("revoked"), std::string::npos) << after;
}

TEST(CodesToolTest, ANewDatabaseStartsWithTheWelcomeCode) {
  WebServiceProcess seeded;
  EXPECT_NE(seeded.Tool({"codes", "list"}).out.find("bemvindo"), std::string::npos);
  // Only a new one: a revoked welcome code stays revoked on the next start.
  ASSERT_EQ(seeded.Tool({"codes", "revoke", "bemvindo"}).exitCode, 0);
  EXPECT_NE(seeded.Tool({"codes", "list"}).out.find("revoked"), std::string::npos);
  WebServiceProcess bare({"--no-seed"});
  EXPECT_EQ(bare.Tool({"codes", "list"}).out.find("bemvindo"), std::string::npos);
}

TEST(CodesToolTest, BadInputIsRefusedWithExitTwoAndAReason) {
  WebServiceProcess web({"--no-seed"});
  // Has to succeed first: the later case that adds dupe again relies on it being there.
  ASSERT_EQ(web.Tool({"codes", "add", "dupe", "--coins", "1"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // Several cases sit right at a limit: 2147483648 is one more than a signed 32-bit number holds,
  // 2025 is no leap year and so has no 29 February, and 65 letters are one byte over the 64
  // allowed.
  const std::vector<Case> cases{
      {{"codes", "add", "x"}, "needs --coins"},
      {{"codes", "add", "x", "--coins", "abc"}, "32-bit"},
      {{"codes", "add", "x", "--coins", "2147483648"}, "32-bit"},
      {{"codes", "add", "x", "--coins", "5", "--uses", "0"}, "--uses"},
      {{"codes", "add", "x", "--coins", "5", "--expires", "2025-02-29"}, "YYYY-MM-DD"},
      {{"codes", "add", "x", "--coins", "5", "--expires", "31/12/2025"}, "YYYY-MM-DD"},
      {{"codes", "add", "x", "--coins"}, "needs a value"},
      {{"codes", "add", "--coins", "5"}, "needs a CODE"},
      {{"codes", "add", std::string(65, 'a'), "--coins", "5"}, "1 to 64 bytes"},
      {{"codes", "add", "tab\there", "--coins", "5"}, "control"},
      {{"codes", "add", "dupe", "--coins", "5"}, "exists already"},
      {{"codes", "revoke", "nunca"}, "no code"},
      {{"codes", "revoke"}, "needs a CODE"},
      {{"codes", "list", "extra"}, "unexpected"},
      {{"codes", "frob"}, "add, list or revoke"},
      {{"--port", "70000"}, "0 to 65535"},
      {{"--frob"}, "unknown option"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args)
      shown += arg + " ";
    // Puts the whole command line into any failure message, as the cases share the same checks.
    SCOPED_TRACE(shown);
    const WebServiceProcess::ToolResult result = web.Tool(c.args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
  // Nothing of that reached the database.
  const std::string list = web.Tool({"codes", "list"}).out;
  // Most refused adds used the code x. The newline before and the space after make it match only a
  // row that begins with that code.
  EXPECT_EQ(list.find("\nx "), std::string::npos) << list;
}

TEST(CodesToolTest, ADatabaseThatCannotOpenExitsOne) {
  const testing_support::RunResult noDb =
      testing_support::RunCommand(std::string(CORVANTEL_WEB_BINARY) + " codes list", true);
  EXPECT_EQ(noDb.exitCode, 2);
  EXPECT_NE(noDb.output.find("--db FILE is needed"), std::string::npos);
  // Nothing can be created under /proc, not even by root, so the open fails whoever runs the test.
  const testing_support::RunResult dir = testing_support::RunCommand(
      std::string(CORVANTEL_WEB_BINARY) + " --db /proc/nope/codes.sqlite codes list", true);
  EXPECT_EQ(dir.exitCode, 1);
  EXPECT_NE(dir.output.find("cannot open the code database"), std::string::npos) << dir.output;
}

}  // namespace
