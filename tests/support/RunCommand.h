#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

// What a shell command printed and how it ended.
struct RunResult {
  int exitCode = -1;   // -1 when it could not start or did not exit normally
  std::string output;  // stdout, and stderr too when joined
};

// Runs `command` through the shell, with stderr joined to stdout unless told otherwise. Only for
// commands the test writes itself (the built executables and tools with their flags).
RunResult RunCommand(const std::string& command, bool joinStderr = true);

// Asks the child `pid` to end (SIGTERM), waits up to `graceSeconds` for it, then kills it.
// Returns its exit code, or -1 when it had to be killed or did not exit normally; `pid` is set
// to -1 either way. Nothing happens for a pid of 0 or less.
int StopChild(pid_t& pid, int graceSeconds = 10);

}  // namespace testing_support
