#include "tests/support/LocalHttpServer.h"

#include <chrono>
#include <stdexcept>

#include "tests/support/SelfSignedCertificate.h"

namespace testing_support {

LocalHttpServer::LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {
  Bind();
}

LocalHttpServer::LocalHttpServer(const SelfSignedCertificate& certificate)
    : server_(std::make_unique<httplib::SSLServer>(certificate.certificatePath().c_str(),
                                                   certificate.keyPath().c_str())),
      tls_(true) {
  if (!server_->is_valid()) throw std::runtime_error("LocalHttpServer: bad TLS certificate");
  Bind();
}

void LocalHttpServer::Bind() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("LocalHttpServer could not bind 127.0.0.1");
  // One request per connection: a kept-alive connection would hold Stop() for the server's
  // whole keep-alive wait.
  server_->set_keep_alive_max_count(1);
  // One worker thread: requests are handled in arrival order, and ThreadSanitizer, which cannot
  // see into the uninstrumented library, reports no hand-overs between its pool threads.
  // cpp-httplib takes the raw pointer and deletes the queue itself.
  server_->new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(1).release(); };
}

LocalHttpServer::~LocalHttpServer() {
  Stop();
}

void LocalHttpServer::Start() {
  if (thread_.joinable()) return;
  if (stopped_) throw std::logic_error("LocalHttpServer cannot start again after Stop()");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // This cpp-httplib has no wait_until_ready(); the flag flips as the accept loop begins.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("LocalHttpServer did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void LocalHttpServer::Stop() {
  if (stopped_) return;
  // The bound socket is only released by stopping a running server.
  Start();
  stopped_ = true;
  server_->stop();
  thread_.join();
}

std::string LocalHttpServer::Url(std::string_view path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) +
         std::string(path);
}

}  // namespace testing_support
