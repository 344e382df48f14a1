#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/TempDir.h"

namespace testing_support {

// A real corvantel-rooms process on ports the system picks, its output kept in a file.
class RoomServerProcess {
 public:
  // Where the server's output goes: a file the tests read, or a pipe whose reader either
  // never reads past the first line or closes it after that line.
  enum class OutputTo { kFile, kPipeNobodyReads, kPipeClosedAfterFirstLine };

  explicit RoomServerProcess(const std::vector<std::string>& extraArgs = {},
                             OutputTo output = OutputTo::kFile);
  ~RoomServerProcess();
  RoomServerProcess(const RoomServerProcess&) = delete;
  RoomServerProcess& operator=(const RoomServerProcess&) = delete;

  // False when the server did not print its listening line; problem() then says what it did.
  bool started() const { return wsPort_ > 0 && httpPort_ > 0; }
  const std::string& problem() const { return problem_; }
  int wsPort() const { return wsPort_; }
  int httpPort() const { return httpPort_; }
  std::string Url() const;
  // SIGTERM, then waits (up to 10 s) for the exit; the exit code, -1 when it did not exit
  // normally in time (it is then killed).
  int Stop();
  // SIGKILL: the process dies on the spot, saying nothing to anyone.
  void Kill();
  // Everything it printed so far (into the file; with a pipe, its first line).
  std::string Output() const;
  pid_t pid() const { return pid_; }

 private:
  TempDir dir_;
  std::string logPath_;
  pid_t pid_ = -1;
  int wsPort_ = 0;
  int httpPort_ = 0;
  std::string problem_;
  OutputTo output_;
  int pipeRead_ = -1;  // our end of the output pipe, while it is open
  std::string firstLine_;
};

}  // namespace testing_support
