/*
 * Runs the web server or the operator's codes tool, as the command line says. Both open the code
 * store first; serving then builds the leaderboard, the service and the server, each on top of the
 * objects before it, so their declaration order is also what keeps them alive long enough. Run
 * blocks until a stop, after which the verifiers are shut down while the server still exists. The
 * exit status is 2 for a wrong command line and 1 for an exception.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "server/common/LogQueue.h"
#include "server/common/ServerProcess.h"
#include "server/web/CodeStore.h"
#include "server/web/CodesTool.h"
#include "server/web/Leaderboard.h"
#include "server/web/LeaderboardStore.h"
#include "server/web/ReplayVerifier.h"
#include "server/web/WebOptions.h"
#include "server/web/WebServer.h"
#include "server/web/WebService.h"

int main(int argc, char** argv) {
  // Writing to a connection the client has closed would otherwise end the process.
  server::IgnoreSigpipe();
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = server::WebOptions::Parse(args, error);
  if (!options) {
    std::fprintf(stderr, "corvantel-web: %s\n%s", error.c_str(),
                 server::WebOptions::Usage().c_str());
    return 2;
  }
  if (options->mode == server::WebOptions::Mode::Help) {
    std::fputs(server::WebOptions::Usage().c_str(), stdout);
    return 0;
  }
  try {
    server::CodeStore store(options->db);
    // Before the mode is looked at, so a codes command that creates the database seeds it too.
    const int seeded = store.created() && options->seed ? server::CodesTool::Seed(store) : 0;
    if (options->mode != server::WebOptions::Mode::Serve) {
      return server::CodesTool::Run(*options, store, std::cout, std::cerr);
    }
    server::LeaderboardStore boards(options->db);
    const std::string game =
        options->game.empty() ? server::WebOptions::DefaultGame() : options->game;
    server::VerifyLimits limits;
    limits.wall = std::chrono::seconds(options->verifySeconds);
    limits.cpuSeconds = options->verifyCpuSeconds;
    // Megabytes to bytes: 2048 becomes 2147483648, which a 32-bit int cannot hold, so the cast
    // comes before the shift.
    limits.memoryBytes = static_cast<std::size_t>(options->verifyMemoryMb) << 20U;
    // hardware_concurrency may return 0 when the count is unknown; at least one worker is kept.
    const int workers = options->verifyWorkers > 0
                            ? options->verifyWorkers
                            : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    server::VerifierPool verifier(game, workers, options->verifyQueue, limits);
    server::Leaderboard leaderboard(boards, verifier, &server::CodeStore::Today);
    server::WebService service(store, &server::CodeStore::Today);
    service.SetLeaderboard(&leaderboard);
    server::WebServer::Settings settings;
    settings.bind = options->bind;
    settings.port = options->port;
    settings.threads = options->threads;
    settings.requestTimeout = std::chrono::seconds(options->requestTimeout);
    server::LogQueue log;
    server::WebServer web(settings, service, log);
    web.Listen();
    // Printed only after Listen, when the real port is known and clients can already connect.
    server::PrintLine(fmt::format("corvantel-web listening {}", web.Url()));
    if (seeded > 0) log.Write(fmt::format("new code database: {} first-start codes", seeded));
    if (game.empty())
      log.Write("no game found beside corvantel-web: submissions fail until --game");
    web.Run();
    // Before the server goes: the verifiers' answers are posted to its connections.
    verifier.Shutdown();
    log.Write(fmt::format("stopped; {} log lines dropped", log.dropped()));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "corvantel-web: %s\n", failure.what());
    return 1;
  }
  return 0;
}
