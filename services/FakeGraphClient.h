#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/GraphClient.h"

namespace services {

// Graph requests for tests: each waits until the test answers it, on any thread.
class FakeGraphClient final : public GraphClient {
 public:
  void Get(const std::string& path, Done done) override;

  std::vector<std::string> Paths() const;  // every path asked for, in order
  int Pending() const;
  // Answers the oldest pending request.
  void Answer(GraphResult result);

 private:
  struct Request {
    std::string path;
    Done done;
  };
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
  std::vector<Request> pending_;
};

}  // namespace services
