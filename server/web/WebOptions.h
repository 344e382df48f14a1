#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The command line of corvantel-web: serving, or the operator's codes tool.
struct WebOptions {
  enum class Mode { Serve, CodesAdd, CodesList, CodesRevoke, Help };

  Mode mode = Mode::Serve;
  std::string db;  // the SQLite file of the codes
  std::string bind = "127.0.0.1";
  int port = 22836;         // 0: any free port, printed on the first line
  int threads = 0;          // 0: up to four, fewer on a smaller machine
  bool seed = true;         // a new database gets the first-start codes
  int requestTimeout = 10;  // seconds to send a whole request, or to stay idle between them

  // Leaderboard verification: the game binary that replays submissions ("" : DefaultGame()),
  // how many run at once (0: the core count) and wait, and each run's bounds.
  std::string game;
  int verifyWorkers = 0;
  int verifyQueue = 32;
  int verifySeconds = 120;     // wall time of one run
  int verifyCpuSeconds = 120;  // processor time of one run
  int verifyMemoryMb = 2048;   // resident memory of one run

  // codes add / revoke
  std::string code;  // lower-cased
  std::int32_t coins = 0;
  std::int64_t uses = 1;
  std::optional<std::string> expires;  // "YYYY-MM-DD"

  // Parses the arguments after the program name; nullopt with `error` set when they are wrong.
  static std::optional<WebOptions> Parse(const std::vector<std::string>& args, std::string& error);
  static std::string Usage();
  // Lower-cases a code as the game does before sending it; empty when the text cannot be a
  // code (empty, longer than kMaxCodeBytes, or holding control characters).
  static std::string NormaliseCode(const std::string& text);
  // A real calendar date written "YYYY-MM-DD".
  static bool IsDate(const std::string& text);
  // The game next to this program: "corvantel" in the same directory (installed), else
  // "../app/corvantel" (the build tree); empty when neither is there.
  static std::string DefaultGame();

  static constexpr std::size_t kMaxCodeBytes = 64;
};

}  // namespace server
