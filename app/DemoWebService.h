#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace app {

// The maker's web service as far as the demo needs it: the redeem-code endpoint, served from
// this process on 127.0.0.1 at a port the OS picks, so the demo never leaves the machine.
// Known codes answer with their coin count, any other code with "undefined".
class DemoWebService {
 public:
  explicit DemoWebService(std::map<std::string, int> codes);
  ~DemoWebService();
  DemoWebService(const DemoWebService&) = delete;
  DemoWebService& operator=(const DemoWebService&) = delete;

  // Listens and returns once requests are accepted; false when no port could be bound.
  bool Start();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>", the form the game's service override takes.
  std::string base() const;
  int requests() const { return requests_.load(); }

 private:
  std::map<std::string, int> codes_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<int> requests_{0};
  int port_ = 0;
};

}  // namespace app
