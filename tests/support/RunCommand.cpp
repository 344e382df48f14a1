/*
 * Runs a shell command through popen(), collects its output until end of file and then takes the
 * exit code from pclose().
 */
#include "tests/support/RunCommand.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace testing_support {

RunResult RunCommand(const std::string& command, bool joinStderr) {
  RunResult result;
  const std::string joined = joinStderr ? command + " 2>&1" : command;
  FILE* pipe = popen(joined.c_str(), "r");  // NOLINT(cppcoreguidelines-owning-memory)
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  // WEXITSTATUS has a meaning only after a normal exit, so a shell ended by a signal gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testing_support
