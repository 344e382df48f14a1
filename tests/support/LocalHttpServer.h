#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

class SelfSignedCertificate;

// A cpp-httplib server on 127.0.0.1 with a port chosen by the OS, plain or over TLS. Register
// handlers on server() before Start(); the server stops and joins its thread on destruction.
class LocalHttpServer {
 public:
  LocalHttpServer();
  // Serves HTTPS with `certificate`. Requests are handled one at a time, in arrival order.
  explicit LocalHttpServer(const SelfSignedCertificate& certificate);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& server() { return *server_; }
  // Starts listening and returns once the server accepts requests.
  void Start();
  // Closes the port for good, so a later connect to it is refused.
  void Stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (https with TLS) followed by `path`.
  std::string Url(std::string_view path) const;

 private:
  void Bind();

  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace testing_support
