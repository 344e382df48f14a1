#pragma once

#include <httplib.h>

#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

// A cpp-httplib server on 127.0.0.1 with a port chosen by the OS. Register handlers on
// server() before Start(); the server stops and joins its thread on destruction.
class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& server() { return server_; }
  // Starts listening and returns once the server accepts requests.
  void Start();
  // Closes the port for good, so a later connect to it is refused.
  void Stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Url(std::string_view path) const;

 private:
  httplib::Server server_;
  int port_ = 0;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace testing_support
