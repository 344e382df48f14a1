/*
 * Tests the real rooms server and its load tool from the outside, as processes judged by exit
 * codes and printed text. Most tests start a RoomServerProcess of their own, drive it with the
 * Python peer, the load tool or a WebSocketClient, then stop it and search its log. The order
 * matters: the exit summary is complete only after Stop() has returned. The command-line tests run
 * the binaries directly and expect exit code 2 for wrong arguments and 1 for a failure to listen
 * or connect.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/WebSocketClient.h"
#include "tests/server/RoomServerProcess.h"
#include "tests/support/RunCommand.h"

namespace {

using testing_support::RoomServerProcess;
using testing_support::RunCommand;
using testing_support::RunResult;

// Prefers the system interpreter by its full path, so that another python3 earlier in PATH is not
// picked up; without it, the PATH decides.
std::string Python() {
  return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Runs a scenario of rooms_peer.py, the Python client, against `server`.
RunResult RunPeer(const std::string& mode, const RoomServerProcess& server, int count = 0) {
  // The script gets the mode, the WebSocket port and the HTTP port, in that order. A count of 0 is
  // left out altogether, so the script sees no fourth argument.
  return RunCommand(Python() + " '" CORVANTEL_ROOMS_PEER_SCRIPT "' " + mode + " " +
                    std::to_string(server.wsPort()) + " " + std::to_string(server.httpPort()) +
                    (count > 0 ? " " + std::to_string(count) : ""));
}

// Counts matches that do not overlap; the empty braces stand for the end iterator. A pattern that
// starts with \n needs a line before it, so it cannot match on the first line of the log.
int Count(const std::string& text, const std::regex& pattern) {
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), {}));
}

// One row of the table below: how to start the server, what the peer does to it, and what the log
// must show afterwards. The flags are added after the port flags that RoomServerProcess passes
// itself.
struct Scenario {
  const char* mode;
  std::vector<std::string> flags;
  int connections;             // WebSocket connections the scenario opens and closes
  const char* inSummary;       // a part of the exit summary it must leave
  const char* name = nullptr;  // when a mode runs twice
};

// Names the scenario in the test's output.
void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << (scenario.name != nullptr ? scenario.name : scenario.mode);
}

class PythonPeerScenario : public ::testing::TestWithParam<Scenario> {};

// The peer judges the protocol from the client's side and reports by its exit code; the log is
// then checked for the server's own account of the same connections. Both must agree for a
// scenario to pass.
TEST_P(PythonPeerScenario, PassesAgainstTheRealServer) {
  const Scenario& scenario = GetParam();
  RoomServerProcess server(scenario.flags);
  ASSERT_TRUE(server.started()) << server.problem();
  const RunResult peer = RunPeer(scenario.mode, server);
  // Exit code 3 is kept apart from a failure: the test is skipped when the Python package is
  // absent. The skip returns from the test, and the destructor still stops the server.
  if (peer.exitCode == 3) GTEST_SKIP() << "python3-websockets is missing (scripts/setup)";
  EXPECT_EQ(peer.exitCode, 0) << peer.output << "\nserver:\n" << server.Output();
  // Stop() waits for the exit, so the log read next holds the close lines and the summary. Reading
  // it earlier could miss both.
  EXPECT_EQ(server.Stop(), 0) << server.Output();
  const std::string log = server.Output();
  EXPECT_NE(log.find(scenario.inSummary), std::string::npos) << log;
  // Each line starts with its UTC time stamp.
  EXPECT_EQ(
      Count(log, std::regex(R"(\n\d{4}-\d\d-\d\dT[\d:.]+Z open \S+-c\d+ from 127\.0\.0\.\d+:\d+)")),
      scenario.connections)
      << log;
  // As many closes as opens: a connection that ends without a close line, or is logged as closed
  // twice, changes this count. The open parenthesis at the end requires a reason to follow the
  // address.
  EXPECT_EQ(Count(log, std::regex(R"(\n\S+Z close \S+-c\d+ from 127\.0\.0\.\d+:\d+ \()")),
            scenario.connections)
      << log;
}

// The connection number of a row must match its open lines, its close lines and, where the summary
// text names it, the summary. Refused clients are not part of it: "limits" expects 6 connections
// besides 3 refused, and so 6 open and 6 close lines.
INSTANTIATE_TEST_SUITE_P(
    RoomServer, PythonPeerScenario,
    ::testing::Values(
        Scenario{"protocol", {}, 3, "summary: 3 connections, 0 refused"},
        Scenario{"capacity", {}, 10, "summary: 10 connections, 0 refused; dropped 0 messages"},
        Scenario{"named", {"--room-capacity", "2"}, 5, "not in room 1"},
        Scenario{"hostile", {"--message-rate", "0"}, 3, "oversize 1, malformed"},
        Scenario{"refused", {"--max-clients", "2"}, 2, "summary: 2 connections, 1 refused"},
        Scenario{"slowreader", {"--message-rate", "0"}, 2, "dropped 0 messages from clients"},
        Scenario{"paused", {"--message-rate", "0"}, 2, "dropped 0 messages from clients"},
        Scenario{"flood", {}, 3, "summary: 3 connections, 0 refused"},
        Scenario{"http", {}, 2, "summary: 2 connections, 0 refused"},
        Scenario{"limits",
                 {"--max-clients", "4", "--max-per-address", "3", "--handshake-timeout", "1.5",
                  "--join-timeout", "1"},
                 6,
                 "summary: 6 connections, 3 refused"},
        Scenario{"bigmessage", {"--max-per-address", "0"}, 300, "unknown code 300"},
        Scenario{"order", {"--message-rate", "0", "--queue-age", "30"}, 8, "send queue full 0"},
        // The same with every wake-up writing at once, as with no send window.
        Scenario{"order",
                 {"--message-rate", "0", "--queue-age", "30", "--send-window", "0"},
                 8,
                 "send queue full 0",
                 "order_at_once"},
        Scenario{"window", {"--send-window", "0.25"}, 8, "dropped 0 messages from clients"},
        Scenario{
            "idle", {"--idle-timeout", "1", "--join-timeout", "0"}, 2, "2 connections, 0 refused"}),
    [](const auto& info) {
      // GoogleTest needs a distinct name for each row, so the second "order" row runs as
      // "order_at_once" while still passing "order" to the peer.
      return std::string(info.param.name != nullptr ? info.param.name : info.param.mode);
    });

// The log never holds up the serving: with the output in a pipe that nobody reads (it fills
// after a few hundred lines) and with its reader gone, every connection is served at once.
TEST(RoomServerOutput, AStuckOrMissingReaderDoesNotStopTheServing) {
  using Output = RoomServerProcess::OutputTo;
  // A count of 0 means that the peer is given none.
  struct Case {
    Output output;
    const char* mode;
    int count;
  };
  // The first case needs enough connections to fill the pipe; with a much smaller count the log
  // would fit, and the test would pass without a blocked write ever happening.
  for (const Case& c : {Case{Output::kPipeNobodyReads, "churn", 1500},
                        Case{Output::kPipeClosedAfterFirstLine, "protocol", 0}}) {
    RoomServerProcess server({"--max-per-address", "0"}, c.output);
    // With a pipe, Output() is the first line alone, so the server counts as started only if that
    // line is the listening one.
    ASSERT_TRUE(server.started()) << server.problem();
    const RunResult peer = RunPeer(c.mode, server, c.count);
    if (peer.exitCode == 3) GTEST_SKIP() << "python3-websockets is missing (scripts/setup)";
    EXPECT_EQ(peer.exitCode, 0) << c.mode << ":\n" << peer.output;
    // It still stops when asked, promptly, and ends normally.
    EXPECT_EQ(server.Stop(), 0) << c.mode;
  }
}

// A stop closes the clients as a stop, and says so, not as a failed read.
TEST(RoomServerOutput, AStopIsLoggedAsSuch) {
  RoomServerProcess server;
  ASSERT_TRUE(server.started()) << server.problem();
  engine::WebSocketClient client(server.Url());
  ASSERT_TRUE(client.Connect());
  // Stopping before the server has logged the connection could leave no close line to check. If
  // the open line never comes, the loop gives up after 5 seconds and the checks below fail.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server.Output().find(" open ") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(server.Stop(), 0);
  const std::string log = server.Output();
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(Z close \S+ from \S+ \(server stopping)")))
      << log;
  // This is the system's text for a cancelled operation, which is how a pending read ends when the
  // server shuts down; it must not show up as the reason for the close.
  EXPECT_EQ(log.find("Operation canceled"), std::string::npos) << log;
  client.Close();
}

TEST(RoomServerCommandLine, ExplainsItselfAndRefusesWrongFlags) {
  const std::string binary = CORVANTEL_ROOMS_BINARY;
  const RunResult help = RunCommand("'" + binary + "' --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--room-capacity N"), std::string::npos) << help.output;

  struct Wrong {
    const char* args;
    const char* says;
  };
  // Each row must end with exit code 2 and name the flag at fault. The last row is about a pair:
  // 65536 is below 70000, so the two limits contradict each other.
  for (const Wrong& wrong : {
           Wrong{"--ws-port 70000", "--ws-port takes a whole number from 0 to 65535"},
           Wrong{"--room-capacity 0", "--room-capacity takes a whole number from 1"},
           Wrong{"--max-clients x", "--max-clients takes a whole number"},
           Wrong{"--http-port", "--http-port needs a value"},
           Wrong{"--frobnicate", "unknown option --frobnicate"},
           Wrong{"--idle-timeout 0", "--idle-timeout takes a number of seconds"},
           Wrong{"--queue-age soon", "--queue-age takes a number of seconds"},
           Wrong{"--max-message-bytes 70000 --close-above-bytes 65536",
                 "--close-above-bytes must not be below --max-message-bytes"},
       }) {
    // The arguments stay outside the quotes so that the shell splits them into separate words.
    const RunResult run = RunCommand("'" + binary + "' " + wrong.args);
    EXPECT_EQ(run.exitCode, 2) << wrong.args;
    EXPECT_NE(run.output.find(wrong.says), std::string::npos) << run.output;
  }
  // The flags are well formed here and the address is what fails, hence exit code 1 and not 2.
  const RunResult badAddress = RunCommand("'" + binary + "' --bind nowhere --ws-port 0");
  EXPECT_EQ(badAddress.exitCode, 1);
  EXPECT_NE(badAddress.output.find("\"nowhere\" is not an address"), std::string::npos)
      << badAddress.output;
}

TEST(RoomServerCommandLine, SaysWhichPortIsTaken) {
  RoomServerProcess first;
  ASSERT_TRUE(first.started()) << first.problem();
  // The first server must still be running at this point. HTTP gets port 0, so the WebSocket port
  // is the only one that can clash.
  const RunResult second =
      RunCommand(std::string("'") + CORVANTEL_ROOMS_BINARY + "' --http-port 0 --ws-port " +
                 std::to_string(first.wsPort()));
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.output.find("cannot listen for WebSocket clients on 127.0.0.1:" +
                               std::to_string(first.wsPort())),
            std::string::npos)
      << second.output;
}

// The load tool against the server, small: every update relayed to every roommate, whether
// roommates send close together or at random times of the period.
TEST(RoomBot, RelaysEveryUpdateToEveryRoommate) {
  // Each round has a server of its own, so the summary at the end counts the 20 clients of that
  // round only.
  for (const char* phases : {"even", "random"}) {
    SCOPED_TRACE(phases);
    RoomServerProcess server;
    ASSERT_TRUE(server.started()) << server.problem();
    const RunResult bot =
        RunCommand(std::string("'") + CORVANTEL_ROOM_BOT_BINARY + "' --url '" + server.Url() +
                   "' --clients 20 --rate 10 --duration 1.5 --phases " + phases);
    ASSERT_EQ(bot.exitCode, 0) << bot.output;
    // 20 clients in rooms of 8, 8 and 4; 15 updates each, each reaching the other 7, 7 or 3.
    EXPECT_NE(bot.output.find("20 clients connected, joined 3 rooms"), std::string::npos)
        << bot.output;
    // 10 updates a second for 1.5 seconds make 15 per client, and 20 clients send 300. A room of 8
    // receives 8 * 15 * 7 = 840 and the room of 4 receives 4 * 15 * 3 = 180, so 840 + 840 + 180 =
    // 1860.
    EXPECT_NE(bot.output.find("updates sent 300, received 1860 of 1860 expected, lost 0, stray 0"),
              std::string::npos)
        << bot.output;
    // Only the form of the delays is checked, since their values depend on the machine.
    EXPECT_TRUE(std::regex_search(bot.output, std::regex(R"(median \d+\.\d+ ms, p99 \d+\.\d+ ms)")))
        << bot.output;
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(server.Output().find("summary: 20 connections, 0 refused; dropped 0 messages"),
              std::string::npos)
        << server.Output();
  }
}

TEST(RoomBot, ExplainsItselfAndSaysWhyItCannotRun) {
  const std::string binary = CORVANTEL_ROOM_BOT_BINARY;
  const RunResult help = RunCommand("'" + binary + "' --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--clients N"), std::string::npos);
  const RunResult wrong = RunCommand("'" + binary + "' --clients 0");
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.output.find("--clients takes a whole number from 1"), std::string::npos)
      << wrong.output;
  // The scheme alone rules this URL out, as exit code 2 shows, so it does not matter whether
  // anything listens on that port.
  const RunResult badUrl = RunCommand("'" + binary + "' --url http://127.0.0.1:1/");
  EXPECT_EQ(badUrl.exitCode, 2);
  EXPECT_NE(badUrl.output.find("ws:// or wss://"), std::string::npos) << badUrl.output;
  const RunResult badPhases = RunCommand("'" + binary + "' --phases sideways");
  EXPECT_EQ(badPhases.exitCode, 2);
  EXPECT_NE(badPhases.output.find("--phases takes even or random"), std::string::npos)
      << badPhases.output;

  // Nothing listens there (the server that had the port has stopped).
  int freePort = 0;
  {
    // The port is copied out before the scope ends, where the destructor stops the server and
    // gives the port back.
    RoomServerProcess gone;
    ASSERT_TRUE(gone.started()) << gone.problem();
    freePort = gone.wsPort();
  }
  // The arguments are right this time, so the failure to connect gives exit code 1, and both
  // clients must be counted in the message.
  const RunResult refused =
      RunCommand("'" + binary + "' --clients 2 --url ws://127.0.0.1:" + std::to_string(freePort) +
                 "/socket.io/");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("2 of 2 clients could not connect"), std::string::npos)
      << refused.output;
}

}  // namespace
