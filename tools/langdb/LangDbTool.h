#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

// A command line the tool cannot run: bad arguments, an unknown language, a damaged file.
// The tool prints the message and exits 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

// corvantel-langdb: maintains the language database file the game reads.
class LangDbTool {
 public:
  // Runs the command line (without the program name); the exit code: 0 done, 1 a translation
  // run that stopped early, 2 a usage error.
  static int Run(const std::vector<std::string>& args);
  static const char* Usage();
};

}  // namespace tools
