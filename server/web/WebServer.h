#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace server {

class LogQueue;
class WebService;

// The network side of corvantel-web: HTTP/1.1 with keep-alive on one io_context run by a few
// threads. Requests are bounded in size and in time; each one is answered by the WebService
// and logged as one line (route, status, outcome, time), with nothing the request carried.
class WebServer {
 public:
  struct Settings {
    std::string bind = "127.0.0.1";
    int port = 22836;  // 0: any free port
    int threads = 0;   // 0: half the cores, at most 4
    std::uint32_t maxHeaderBytes = 8 * 1024;
    std::chrono::milliseconds requestTimeout{10000};  // to read a whole request, or idle
    int maxConnections = 4096;                        // more are closed at once
  };

  WebServer(const Settings& settings, const WebService& service, LogQueue& log);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds; throws std::runtime_error saying why it cannot.
  void Listen();
  // The bound port, known after Listen.
  int port() const;
  // "http://127.0.0.1:PORT", after Listen.
  std::string Url() const;
  // Serves until Stop or SIGINT/SIGTERM; returns once the threads have ended.
  void Run();
  // Any thread.
  void Stop();
  std::uint64_t requests() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
