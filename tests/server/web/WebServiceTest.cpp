/*
 * Tests the web service from outside, as a real process: codes are added with its command line
 * tool, requests go over loopback, and answers, log and exit code are compared. Each test gets a
 * fresh fixture and with it its own database. The usual order is Add(), Serve(), requests, then
 * Stop() where the exit code or the complete log matters. The last test spawns the service by hand
 * because it needs a pipe as its standard output. Many checks depend on order, since each paid
 * request uses up one of a code's uses.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/Http.h"
#include "tests/server/web/WebServiceProcess.h"

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace {

using testing_support::Get;
using testing_support::RawAnswer;
using testing_support::RawRequest;
using testing_support::WebServiceProcess;

// Today's date in UTC as YYYY-MM-DD, the form that --expires is given in these tests.
std::string TodayUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

// Escaping keeps characters such as & = # + inside the code's value instead of letting them split
// the query.
std::string RewardTarget(const std::string& code) {
  return "/zelta/reward?code=" + engine::Http::EscapeQueryValue(code);
}

class WebServiceTest : public ::testing::Test {
 protected:
  // A database that could not be made ends the test here, before its body runs.
  void SetUp() override { ASSERT_TRUE(web.problem().empty()) << web.problem(); }
  void Add(const std::vector<std::string>& args) {
    std::vector<std::string> full = {"codes", "add"};
    full.insert(full.end(), args.begin(), args.end());
    const WebServiceProcess::ToolResult added = web.Tool(full);
    // A fatal assertion leaves only the function it stands in, so after a failure here the test is
    // marked failed but its body carries on.
    ASSERT_EQ(added.exitCode, 0) << added.err;
  }
  void Serve(const std::vector<std::string>& extra = {}) {
    ASSERT_TRUE(web.Start(extra)) << web.problem();
  }

  // Without seeding, the database holds only the codes that a test adds itself.
  WebServiceProcess web{{"--no-seed"}};
};

// Every answer the game tells apart, in the order a player would meet them.
TEST_F(WebServiceTest, EachKindOfCodeGetsTheAnswerTheGameExpects) {
  Add({"ABC", "--coins", "500"});
  Add({"neg", "--coins", "-100"});
  Add({"twice", "--coins", "7", "--uses", "2"});
  Add({"old", "--coins", "9", "--expires", "2020-01-01"});
  Add({"today", "--coins", "11", "--expires", TodayUtc()});
  Add({"later", "--coins", "12", "--expires", "2999-12-31"});
  Add({"gone", "--coins", "13"});
  Add({"com espaço & = ? / # +", "--coins", "14"});
  // Revoked in capitals though added as "gone": the tool ignores case here just as the reward
  // address does.
  ASSERT_EQ(web.Tool({"codes", "revoke", "GONE"}).exitCode, 0);
  Serve();
  struct Case {
    std::string target;
    int status;
    std::string body;
  };
  // The rows run in order and share one database, so earlier rows change later answers. ABC has a
  // single use because no --uses was given: the first request pays 500 and the second gets
  // "undefined". "twice" pays 7 two times and then stops. An unknown, empty or absent code is
  // still status 200; only a broken escape such as %4 gives 400.
  const std::vector<Case> cases{
      {RewardTarget("abc"), 200, "500"},
      {RewardTarget("abc"), 200, "undefined"},  // its one use is taken
      {RewardTarget("neg"), 200, "-100"},
      {RewardTarget("twice"), 200, "7"},
      {RewardTarget("twice"), 200, "7"},
      {RewardTarget("twice"), 200, "undefined"},
      {RewardTarget("old"), 200, "undefined"},
      {RewardTarget("today"), 200, "11"},  // the expiry day still pays
      {RewardTarget("later"), 200, "12"},
      {RewardTarget("gone"), 200, "undefined"},
      {RewardTarget("nunca-vista"), 200, "undefined"},
      {RewardTarget(""), 200, "undefined"},
      {"/zelta/reward", 200, "undefined"},
      {RewardTarget("com espaço & = ? / # +"), 200, "14"},
      {"/zelta/reward?code=%4", 400, "bad query\n"},
      {"/zelta/other", 404, "not found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const RawAnswer answer = Get(web.port(), c.target);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.body);
  }
  // A hand-typed capital code is the same code, as the game would send it.
  Add({"maiusc", "--coins", "3"});
  EXPECT_EQ(Get(web.port(), RewardTarget("MAIUSC")).body, "3");
  EXPECT_EQ(web.Stop(), 0) << web.Output();
}

// Uses are shared by all players: however many ask at once, a code pays exactly its uses.
TEST_F(WebServiceTest, ConcurrentRedemptionsPayExactlyTheUsesACodeHas) {
  Add({"once", "--coins", "777"});
  Add({"fifty", "--coins", "50", "--uses", "50"});
  Serve();
  for (const auto& [code, uses] : std::map<std::string, int>{{"once", 1}, {"fifty", 50}}) {
    SCOPED_TRACE(code);
    constexpr int kClients = 200;
    std::atomic<bool> go{false};
    // Sized in advance so that each thread writes only its own element and no lock is needed.
    std::vector<RawAnswer> answers(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
      // `i` and the target are copied into the thread because the loop moves on before the thread
      // runs; the rest is shared by reference and outlives the joins below.
      clients.emplace_back([&, i, target = RewardTarget(code)] {
        // Threads wait here until all 200 exist, so the requests arrive close together instead of
        // being spread out by thread creation.
        while (!go.load())
          std::this_thread::yield();
        answers[static_cast<std::size_t>(i)] = Get(web.port(), target);
      });
    }
    go = true;
    for (std::thread& client : clients)
      client.join();
    // Counts the answers by body. For "fifty" that must come to 50 times "50" and 150 times
    // "undefined"; for "once" to 1 and 199.
    std::map<std::string, int> bodies;
    for (const RawAnswer& answer : answers) {
      EXPECT_EQ(answer.status, 200);
      ++bodies[answer.body];
    }
    const std::string paid = code == "once" ? "777" : "50";
    EXPECT_EQ(bodies[paid], uses);
    EXPECT_EQ(bodies["undefined"], kClients - uses);
    // The lookups above insert a missing key, so both expected bodies are present by now and a
    // size of 2 means that no third kind of answer came.
    EXPECT_EQ(bodies.size(), 2U);
  }
  const std::string list = web.Tool({"codes", "list"}).out;
  EXPECT_NE(list.find("used up"), std::string::npos) << list;
  EXPECT_EQ(web.Stop(), 0) << web.Output();
}

TEST_F(WebServiceTest, ThePoliciesPageIsPortugueseHtml) {
  Serve();
  const RawAnswer page = Get(web.port(), "/zelta/policies/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.head.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
  EXPECT_TRUE(page.body.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(page.body.find("<html lang=\"pt-BR\">"), std::string::npos);
  EXPECT_NE(page.body.find("Política de Privacidade"), std::string::npos);
  EXPECT_NE(page.body.find("</html>"), std::string::npos);

  // HEAD must announce the length that GET delivered and then send no body.
  const RawAnswer head = RawRequest(
      web.port(), "HEAD /zelta/policies/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(head.status, 200);
  EXPECT_NE(head.head.find("Content-Length: " + std::to_string(page.body.size())),
            std::string::npos);
  EXPECT_TRUE(head.body.empty());

  const RawAnswer moved = Get(web.port(), "/zelta/policies");
  EXPECT_EQ(moved.status, 301);
  EXPECT_NE(moved.head.find("Location: /zelta/policies/"), std::string::npos);
}

TEST_F(WebServiceTest, RequestsOutsideTheLimitsGetTheirStatus) {
  Add({"keep", "--coins", "1"});
  // The one-second timeout keeps the unfinished request further down from holding up the test.
  Serve({"--request-timeout", "1"});
  const std::string big(16 * 1024, 'a');
  struct Case {
    std::string request;
    int status;
  };
  const std::vector<Case> cases{
      {"GET /zelta/reward?code=keep HTTP/1.1\r\nHost: x\r\nX-Big: " + big + "\r\n\r\n", 431},
      {"GET /zelta/reward?code=keep HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", 413},
      {"POST /zelta/reward?code=keep HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
       "Connection: close\r\n\r\n",
       405},
      {"this is not http\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(RawRequest(web.port(), c.request).status, c.status);
  }
  // Half a request is not waited for beyond the timeout: the connection ends unanswered.
  const auto started = std::chrono::steady_clock::now();
  // The headers are never finished by a blank line. RawRequest reports status 0 when the
  // connection ends without an answer.
  const RawAnswer slow = RawRequest(web.port(), "GET /zelta/reward?code=keep HTTP/1.1\r\n");
  EXPECT_EQ(slow.status, 0);
  // The 20 s bound lies below RawRequest's own 30 s receive timeout, so passing means that the
  // service closed the connection and not that the client gave up.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  // None of them took the code's use.
  EXPECT_EQ(Get(web.port(), "/zelta/reward?code=keep").body, "1");
}

TEST_F(WebServiceTest, KeepAliveRequestsAreAnsweredInTurn) {
  Add({"a1", "--coins", "1"});
  Add({"a2", "--coins", "2"});
  Serve();
  // Both requests are sent in one go on one connection, and only the second asks for it to be
  // closed, which is what lets RawRequest finish reading.
  const RawAnswer both = RawRequest(web.port(),
                                    "GET /zelta/reward?code=a1 HTTP/1.1\r\nHost: x\r\n\r\n"
                                    "GET /zelta/reward?code=a2 HTTP/1.1\r\nHost: x\r\n"
                                    "Connection: close\r\n\r\n");
  EXPECT_EQ(both.status, 200);
  // RawRequest splits at the first blank line only, so `body` is the first answer's "1" followed
  // directly by the whole second answer, which ends in a blank line and "2".
  EXPECT_NE(both.body.find("1HTTP/1.1 200 OK"), std::string::npos) << both.body;
  EXPECT_TRUE(both.body.ends_with("\r\n\r\n2")) << both.body;
}

// One line a request, stamped, with the outcome and never the code a player typed.
TEST_F(WebServiceTest, TheLogSaysHowEachRequestEndedButNotWhatItCarried) {
  Add({"segredo-do-jogador", "--coins", "5"});
  Serve();
  // The answers are ignored, since only the log lines they leave matter. The four requests cover a
  // paid code, an unknown code, the page and an unknown path.
  Get(web.port(), RewardTarget("segredo-do-jogador"));
  Get(web.port(), RewardTarget("outro-segredo"));
  Get(web.port(), "/zelta/policies/");
  Get(web.port(), "/caminho-secreto?code=x");
  // Stopped before the log is read, so that the final line about SIGTERM is in it.
  EXPECT_EQ(web.Stop(), 0);
  const std::string log = web.Output();
  // "segredo" is part of both codes requested above and "secreto" of the unknown path, so two
  // searches cover everything that must not be logged.
  EXPECT_EQ(log.find("segredo"), std::string::npos) << log;
  EXPECT_EQ(log.find("secreto"), std::string::npos) << log;
  // The players' addresses neither: the only one is the service's own, on the first line.
  EXPECT_EQ(log.find("127.0.0.1"), log.rfind("127.0.0.1")) << log;
  const std::vector<std::string> expected{"Z reward 200 paid ", "Z reward 200 undefined ",
                                          "Z policies 200 page ", "Z other 404 not found ",
                                          "Z stopping (SIGTERM)"};
  std::size_t at = 0;
  for (const std::string& part : expected) {
    // Each search starts where the previous part was found, so the parts must appear in this
    // order. Once one is missing, `at` is npos and the remaining searches fail too.
    at = log.find(part, at);
    EXPECT_NE(at, std::string::npos) << part << " in\n" << log;
  }
}

// `corvantel-web | head -1`: the reader of the output leaves after the URL; serving goes on.
TEST_F(WebServiceTest, KeepsServingWhenItsOutputReaderGoesAway) {
  Add({"depois", "--coins", "8"});
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child, while the copy that dup2 makes as its
  // standard output stays open. If the child inherited the read end, the pipe would never lose its
  // last reader.
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  // The fixture serves nothing in this test; it only provides the database and the tool that
  // filled it.
  std::vector<std::string> args = {CORVANTEL_WEB_BINARY, "--db", web.db(), "--port", "0"};
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string first;
  char c = 0;
  // Reads byte by byte up to the first newline. The test's own write end is closed by now, so if
  // the service dies early the read returns 0 instead of blocking.
  while (::read(fds[0], &c, 1) == 1 && c != '\n')
    first.push_back(c);
  ::close(fds[0]);
  const std::size_t colon = first.rfind(':');
  ASSERT_NE(colon, std::string::npos) << first;
  const int port = std::stoi(first.substr(colon + 1));
  // Nobody reads the pipe any more, so whatever the service prints about these requests fails with
  // a broken pipe. Fifty of them give it ample occasion to stumble before the paid code is asked
  // for.
  for (int i = 0; i < 50; ++i)
    Get(port, "/zelta/policies/");
  EXPECT_EQ(Get(port, RewardTarget("depois")).body, "8");
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A service ended by SIGPIPE would show up here as ended by a signal.
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
