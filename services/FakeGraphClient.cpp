/*
 * Holds Graph requests in arrival order until Answer finishes the oldest. The path list keeps its
 * entries after that, while the pending list shrinks.
 */
#include "services/FakeGraphClient.h"

#include <stdexcept>
#include <utility>

namespace services {

void FakeGraphClient::Get(const std::string& path, Done done) {
  const std::lock_guard lock(mutex_);
  paths_.push_back(path);
  pending_.push_back(Request{path, std::move(done)});
}

std::vector<std::string> FakeGraphClient::Paths() const {
  const std::lock_guard lock(mutex_);
  return paths_;
}

int FakeGraphClient::Pending() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(pending_.size());
}

void FakeGraphClient::Answer(GraphResult result) {
  Done done;
  {
    const std::lock_guard lock(mutex_);
    if (pending_.empty()) throw std::logic_error("no pending graph request");
    // Taken out under the lock but run after it, so the callback can issue another Get.
    done = std::move(pending_.front().done);
    pending_.erase(pending_.begin());
  }
  done(std::move(result));
}

}  // namespace services
