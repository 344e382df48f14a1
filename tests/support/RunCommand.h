#pragma once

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

}  // namespace testing_support
