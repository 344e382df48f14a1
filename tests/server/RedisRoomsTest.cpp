/*
 * Runs real room server processes against one private Redis and checks that their clients behave
 * as if on a single server. The SharedRooms fixture starts Redis, each test starts its servers
 * with that Redis's URL, and RunScenario launches a Python peer that plays the clients while the
 * test polls its log and carries out the actions it asks for. The peer's exit code is the verdict,
 * and several tests also look for lines in the servers' own output. The last two tests run
 * command-line programs through a pipe instead of the peer.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/RedisServerProcess.h"
#include "tests/server/RoomServerProcess.h"
#include "tests/support/TempDir.h"

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace {

using testing_support::RedisServerProcess;
using testing_support::RoomServerProcess;
using testing_support::TempDir;

// A missing or still empty file gives an empty string, which the polling in RunScenario takes as
// nothing printed yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a scenario of redis_peer.py printed, and its exit code (-1: it hung and was killed).
struct Outcome {
  int exitCode = -1;
  std::string output;
};

// Room server processes sharing one Redis of the test's own.
class SharedRooms : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RedisServerProcess::Installed()) GTEST_SKIP() << "redis-server is missing (scripts/setup)";
    ASSERT_TRUE(redis_.Start()) << redis_.problem();
  }

  // The check is an EXPECT because ASSERT macros need a function returning void. A server that
  // failed to start is therefore still returned, and the test goes on with the failure recorded.
  std::unique_ptr<RoomServerProcess> StartServer(std::vector<std::string> flags = {}) {
    flags.insert(flags.end(), {"--redis", redis_.Url()});
    auto server = std::make_unique<RoomServerProcess>(flags);
    EXPECT_TRUE(server->started()) << server->problem();
    return server;
  }

  // Runs `mode` against `servers`; each "PAUSE what" line of the peer runs actions[what] and
  // then lets the peer go on.
  Outcome RunScenario(const std::string& mode, const std::vector<RoomServerProcess*>& servers,
                      const std::map<std::string, std::function<void()>>& actions = {}) {
    const std::string log = dir_.str() + "/peer.log";
    std::vector<std::string> args = {"/usr/bin/python3", CORVANTEL_REDIS_PEER_SCRIPT, mode,
                                     dir_.str()};
    // One argument per server, in the order of the vector: with WebSocket port 4001 and HTTP port
    // 4002 it reads "4001,4002".
    for (const RoomServerProcess* server : servers) {
      args.push_back(std::to_string(server->wsPort()) + "," + std::to_string(server->httpPort()));
    }
    // argv points into the strings of args, so args must not grow or change between here and the
    // spawn.
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added. Stdout already points to the log here, so
    // stderr follows it there; the other way round, stderr would go to the test's own stdout.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, args[0].c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    Outcome outcome;
    // exitCode keeps its initial -1, so ExpectPassed reports this text as a failure.
    if (spawned != 0) {
      outcome.output = "cannot start python3";
      return outcome;
    }
    std::map<std::string, bool> done;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    // The deadline is looked at between polls, so time spent inside an action counts towards the
    // 120 seconds but does not interrupt it.
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        // A peer ended by a signal has no exit status and reports -1, just as a hung one does.
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.output = ReadFile(log);
        return outcome;
      }
      const std::string text = ReadFile(log);
      for (const auto& [what, action] : actions) {
        // The newline is part of the search, so a half-written line or a longer name with the same
        // beginning does not match. The log is read from its start on each poll, and done is what
        // keeps an action from running twice. Actions found in the same poll run in key order, not
        // in the order printed.
        if (done[what] || text.find("PAUSE " + what + "\n") == std::string::npos) continue;
        done[what] = true;
        action();
        // The file is created once the action has returned, so a killed server or a stopped Redis
        // is already gone when the peer goes on.
        std::ofstream(dir_.str() + "/" + what) << "done\n";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    outcome.output = ReadFile(log) + "\n(the peer hung and was killed)";
    return outcome;
  }

  static void ExpectPassed(const Outcome& outcome, const std::vector<RoomServerProcess*>& servers) {
    if (outcome.exitCode == 3) GTEST_SKIP() << "python3-websockets is missing (scripts/setup)";
    std::string logs;
    for (const RoomServerProcess* server : servers)
      logs += "\nserver:\n" + server->Output();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output << logs;
  }

  // The servers are locals of the test bodies, so they are destroyed before the fixture's Redis
  // and its directory.
  RedisServerProcess redis_;
  TempDir dir_;
};

TEST_F(SharedRooms, ClientsOfTwoProcessesSeeEachOtherInOneRoom) {
  auto first = StartServer();
  auto second = StartServer();
  const std::vector<RoomServerProcess*> servers = {first.get(), second.get()};
  ExpectPassed(RunScenario("shared", servers), servers);
  // The log is searched after the stop, when the server has had its chance to report leaving the
  // shared rooms.
  EXPECT_EQ(first->Stop(), 0);
  EXPECT_NE(first->Output().find("redis: left the shared rooms"), std::string::npos)
      << first->Output();
}

TEST_F(SharedRooms, CapacityHoldsWhenProcessesSeatAtOnce) {
  auto first = StartServer();
  auto second = StartServer();
  const std::vector<RoomServerProcess*> servers = {first.get(), second.get()};
  ExpectPassed(RunScenario("capacity", servers), servers);
}

TEST_F(SharedRooms, AJoinByNameTakesThatRoomWhicheverProcessHoldsIt) {
  auto first = StartServer();
  auto second = StartServer();
  const std::vector<RoomServerProcess*> servers = {first.get(), second.get()};
  ExpectPassed(RunScenario("named", servers), servers);
}

TEST_F(SharedRooms, AKilledProcessLeavesNothingBehind) {
  auto doomed = StartServer();
  auto survivor = StartServer();
  const std::vector<RoomServerProcess*> servers = {doomed.get(), survivor.get()};
  ExpectPassed(RunScenario("sigkill", servers, {{"kill-0", [&] { doomed->Kill(); }}}), servers);
  EXPECT_NE(survivor->Output().find("stopped; its objects are gone"), std::string::npos)
      << survivor->Output();
}

TEST_F(SharedRooms, ServersRideOutARedisRestart) {
  auto first = StartServer();
  auto second = StartServer();
  const std::vector<RoomServerProcess*> servers = {first.get(), second.get()};
  // Start reuses the port of the first run, so the URL both servers were given on their command
  // line is valid again after the restart. A failed ASSERT leaves just the lambda; the peer is
  // released all the same.
  ExpectPassed(
      RunScenario("restart", servers,
                  {{"stop-redis", [&] { redis_.Stop(); }},
                   {"start-redis", [&] { ASSERT_TRUE(redis_.Start()) << redis_.problem(); }}}),
      servers);
  for (const RoomServerProcess* server : servers) {
    const std::string log = server->Output();
    EXPECT_NE(log.find("redis: lost " + redis_.Url()), std::string::npos) << log;
    EXPECT_NE(log.find("serving this process's rooms alone"), std::string::npos) << log;
    EXPECT_NE(log.find("redis: " + redis_.Url() + " is back; registered this process again"),
              std::string::npos)
        << log;
  }
}

// A write only posted to a connection's strand has not stalled, however long ago its last
// write was: a relayed burst reaching a connection that was idle must not close it.
TEST_F(SharedRooms, ABurstAfterAnIdleSpellIsNotAStalledReader) {
  auto first = StartServer({"--write-stall", "0.3"});
  auto second = StartServer({"--write-stall", "0.3"});
  const std::vector<RoomServerProcess*> servers = {first.get(), second.get()};
  ExpectPassed(RunScenario("burst", servers), servers);
  EXPECT_EQ(second->Output().find("stopped reading"), std::string::npos) << second->Output();
}

TEST_F(SharedRooms, AProcessStartsWithoutRedisAndJoinsWhenItComes) {
  // SetUp has already started Redis, which fixed its port. The early server thus gets an address
  // where nothing answers yet, and the Start below brings Redis up at that same address.
  redis_.Stop();
  auto early = StartServer();
  ASSERT_TRUE(redis_.Start()) << redis_.problem();
  auto late = StartServer();
  const std::vector<RoomServerProcess*> servers = {early.get(), late.get()};
  // Its first attempts fail; the next ones, every half second, find Redis.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Without this wait the scenario could begin while the early server still runs its rooms alone,
  // and the clients of the two processes would not meet.
  while (early->Output().find("redis: sharing rooms") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(early->Output().find("redis: cannot reach " + redis_.Url()), std::string::npos)
      << early->Output();
  ExpectPassed(RunScenario("shared", servers), servers);
}

// The load tool as the shared benchmark runs it: clients dealt over two processes, on a few
// threads, counting what every roommate sent wherever it sat.
TEST_F(SharedRooms, TheBotCountsEveryUpdateAcrossProcesses) {
  auto first = StartServer({"--max-per-address", "0"});
  auto second = StartServer({"--max-per-address", "0"});
  // The moment is handed to another process, so it is wall-clock time in milliseconds since the
  // epoch. It lies four seconds ahead, which is what the bot has for starting up and connecting.
  const auto startAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count() +
                       4000;
  // Ten updates a second for 1.5 seconds make 15 per client and 300 in all. The receipts are 16 x
  // 15 x 7 = 1680 from the two full rooms and 4 x 15 x 3 = 180 from the last, together 1860.
  const std::string command = std::string("'") + CORVANTEL_ROOM_BOT_BINARY + "' --url '" +
                              first->Url() + "' --url '" + second->Url() +
                              "' --clients 20 --rate 10 --duration 1.5 --io-threads 2 --start-at " +
                              std::to_string(startAt) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    output += buffer;
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0) << output;
  // 20 clients in rooms of 8, 8 and 4 over both processes; 15 updates each to 7, 7 or 3.
  EXPECT_NE(output.find("updates sent 300, received 1860 of 1860 expected, lost 0, stray 0"),
            std::string::npos)
      << output << first->Output() << second->Output();
}

TEST(RoomServerCommandLine, RefusesARedisAddressItCannotUse) {
  // The addresses fail in different ways: no scheme, no host or port, port 0, and a path after the
  // port.
  for (const char* wrong : {"localhost:6379", "redis://", "redis://host:0", "redis://h:1/2"}) {
    const std::string command =
        std::string("'") + CORVANTEL_ROOMS_BINARY + "' --ws-port 0 --redis '" + wrong + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    // The loop ends when the program closes its output, so a server that accepted the address and
    // kept serving would hold the test here.
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
      output += buffer;
    const int status = ::pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2) << wrong;
    EXPECT_NE(output.find("--redis takes redis://HOST:PORT"), std::string::npos) << output;
  }
}

}  // namespace
