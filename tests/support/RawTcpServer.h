#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace testing_support {

// A TCP listener on 127.0.0.1 (port chosen by the OS) that speaks no protocol: it answers the
// first bytes of each connection with `reply` (nothing when empty) and then holds the
// connection open without a word, until the server is destroyed. Stands in for a stalled or
// broken peer.
class RawTcpServer {
 public:
  explicit RawTcpServer(std::string reply);
  ~RawTcpServer();
  RawTcpServer(const RawTcpServer&) = delete;
  RawTcpServer& operator=(const RawTcpServer&) = delete;

  int port() const { return port_; }
  // Connections accepted so far.
  int accepted() const { return accepted_.load(); }

 private:
  void Run();

  std::string reply_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

}  // namespace testing_support
