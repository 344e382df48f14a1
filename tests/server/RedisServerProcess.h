#pragma once

#include <string>

#include <sys/types.h>

#include "tests/support/TempDir.h"

namespace testing_support {

// A real redis-server of the test's own on 127.0.0.1, keeping nothing on disk, that can be
// stopped and started again on the same port.
class RedisServerProcess {
 public:
  RedisServerProcess();
  ~RedisServerProcess();
  RedisServerProcess(const RedisServerProcess&) = delete;
  RedisServerProcess& operator=(const RedisServerProcess&) = delete;

  // False when Debian's redis-server is not installed (scripts/setup installs it).
  static bool Installed();
  // Starts it (on a free port the first time, on the same port after a Stop); false with
  // problem() set when it did not answer.
  bool Start();
  // SIGTERM and wait: everything it held is gone.
  void Stop();
  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  const std::string& problem() const { return problem_; }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string problem_;
};

}  // namespace testing_support
