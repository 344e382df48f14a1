#pragma once

#include <filesystem>

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace testing_support {

// Runs tests/support/websocket_peer.py in one of its modes as a child process: a peer written
// against an outside WebSocket library (or raw sockets), listening on 127.0.0.1 with a port
// chosen by the OS. The peer ends by itself after `lifetimeSeconds`; the destructor stops it
// sooner. When python3 or its websockets module is missing, available() is false and
// problem() says which, for a clear GTEST_SKIP.
class PythonPeer {
 public:
  // `extra` follows the lifetime on the script's command line (the tls-echo mode's
  // certificate and key files).
  explicit PythonPeer(std::string_view mode, double lifetimeSeconds = 30.0,
                      const std::vector<std::string>& extra = {});
  // Any peer script that speaks the same start-up line ("PORT <n>" or "MISSING ..."), run
  // with `args`.
  struct Script {
    std::filesystem::path path;
    std::vector<std::string> args;
  };
  explicit PythonPeer(Script script);
  ~PythonPeer();
  PythonPeer(const PythonPeer&) = delete;
  PythonPeer& operator=(const PythonPeer&) = delete;

  bool available() const { return port_ > 0; }
  const std::string& problem() const { return problem_; }
  int port() const { return port_; }
  // "ws://127.0.0.1:<port>" (wss:// with `tls`) followed by `path`.
  std::string Url(std::string_view path = "/", bool tls = false) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string problem_;
};

}  // namespace testing_support
