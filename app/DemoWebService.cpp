/*
 * Answers reward lookups over local HTTP from a table fixed at construction, on a background
 * thread that lives from Start to the destructor.
 */
#include "app/DemoWebService.h"

#include <httplib.h>

#include <string_view>
#include <utility>

namespace app {

namespace {
constexpr std::string_view kRewardPath = "/zelta/reward";
}

DemoWebService::DemoWebService(std::map<std::string, int> codes)
    : codes_(std::move(codes)), server_(std::make_unique<httplib::Server>()) {
  server_->Get(std::string(kRewardPath), [this](const httplib::Request& request,
                                                httplib::Response& response) {
    // This handler runs on the server's threads, hence the atomic counter; unknown codes count
    // too.
    ++requests_;
    const auto known = codes_.find(request.get_param_value("code"));
    response.set_content(known == codes_.end() ? "undefined" : std::to_string(known->second),
                         "text/plain");
  });
}

DemoWebService::~DemoWebService() {
  server_->stop();
  // stop() ends the listening call so join can return; after a failed Start there is no thread to
  // join.
  if (thread_.joinable()) thread_.join();
}

bool DemoWebService::Start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  // The socket already listens: a request sent before the thread is up waits in its backlog.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return true;
}

std::string DemoWebService::base() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace app
