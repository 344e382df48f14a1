#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/TempDir.h"

namespace testing_support {

// A real corvantel-web process on a port the system picks, over a code database in a
// temporary folder, its output kept in a file. Tool() runs the codes tool on the same file.
class WebServiceProcess {
 public:
  // The database is made (and seeded, unless `extraArgs` says --no-seed) before serving.
  explicit WebServiceProcess(const std::vector<std::string>& extraArgs = {});
  ~WebServiceProcess();
  WebServiceProcess(const WebServiceProcess&) = delete;
  WebServiceProcess& operator=(const WebServiceProcess&) = delete;

  // Starts serving; false (problem() says why) when no listening line came.
  bool Start(const std::vector<std::string>& extraArgs = {});
  const std::string& problem() const { return problem_; }
  int port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string Url() const;
  // SIGTERM, then waits (up to 10 s); the exit code, -1 when it did not exit normally.
  int Stop();
  std::string Output() const;
  const std::string& db() const { return db_; }

  struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
  };
  // corvantel-web --db <db> <args...>, quoted for the shell.
  ToolResult Tool(const std::vector<std::string>& args) const;

 private:
  TempDir dir_;
  std::string db_;
  std::string logPath_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string problem_;
};

// One plain HTTP/1.1 request over a fresh connection; the whole answer as received.
struct RawAnswer {
  int status = 0;    // 0: no answer
  std::string head;  // status line and headers
  std::string body;
};
// `timeoutSeconds` bounds each wait for the answer's bytes.
RawAnswer RawRequest(int port, const std::string& request, int timeoutSeconds = 30);
// GET `target` with Connection: close.
RawAnswer Get(int port, const std::string& target);

}  // namespace testing_support
