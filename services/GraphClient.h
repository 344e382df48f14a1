#pragma once

#include <functional>
#include <string>

#include "services/GraphResult.h"

namespace services {

// The social network's Graph API: GET requests for a path, answered on any thread.
class GraphClient {
 public:
  using Done = std::function<void(GraphResult result)>;
  virtual ~GraphClient() = default;
  virtual void Get(const std::string& path, Done done) = 0;
};

}  // namespace services
