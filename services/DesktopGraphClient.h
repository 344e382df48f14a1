#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "services/GraphClient.h"

namespace services {

// The Graph API on the desktop: answers for the one user the login dialog made, with a plain
// generated square picture.
class DesktopGraphClient final : public GraphClient {
 public:
  static constexpr int kPictureSize = 64;

  void SetUser(const std::string& id, const std::string& name);
  void Get(const std::string& path, Done done) override;

  static std::shared_ptr<engine::Texture> PictureFor(const std::string& name);

 private:
  std::mutex mutex_;
  std::string id_;
  std::string name_;
};

}  // namespace services
