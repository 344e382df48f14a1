#include "services/DesktopGraphClient.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace services {

void DesktopGraphClient::SetUser(const std::string& id, const std::string& name) {
  const std::lock_guard lock(mutex_);
  id_ = id;
  name_ = name;
}

std::shared_ptr<engine::Texture> DesktopGraphClient::PictureFor(const std::string& name) {
  // A two-tone square whose colours come from the name, so two users look different.
  const std::size_t hash = std::hash<std::string>{}(name);
  const auto channel = [hash](int shift) {
    return static_cast<std::uint8_t>(80 + ((hash >> shift) & 0x7F));
  };
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPictureSize) * kPictureSize * 4);
  // A head over shoulders; rows run from the top, as textures hold them.
  for (int y = 0; y < kPictureSize; ++y) {
    const int up = kPictureSize - 1 - y;  // rows from the bottom
    for (int x = 0; x < kPictureSize; ++x) {
      const bool inner = (x - 32) * (x - 32) + (up - 40) * (up - 40) < 14 * 14 ||
                         (up < 22 && (x - 32) * (x - 32) + (up - 4) * (up - 4) < 26 * 26);
      const std::size_t i = (static_cast<std::size_t>(y) * kPictureSize + x) * 4;
      rgba[i] = inner ? 240 : channel(0);
      rgba[i + 1] = inner ? 240 : channel(8);
      rgba[i + 2] = inner ? 245 : channel(16);
      rgba[i + 3] = 255;
    }
  }
  return engine::Texture::FromPixels(kPictureSize, kPictureSize, std::move(rgba), "picture");
}

void DesktopGraphClient::Get(const std::string& path, Done done) {
  std::string id;
  std::string name;
  {
    const std::lock_guard lock(mutex_);
    // Copied together so the pair comes from one SetUser call, and done can call back in without
    // deadlocking.
    id = id_;
    name = name_;
  }
  GraphResult result;
  if (id.empty()) {
    result.error = "no user logged in";
  } else if (path == id) {
    result.rawResult = nlohmann::json{{"name", name}, {"id", id}}.dump();
  } else if (path == id + "/picture?type=square") {
    result.texture = PictureFor(name);
    result.rawResult =
        nlohmann::json{{"data", {{"height", kPictureSize}, {"width", kPictureSize}}}}.dump();
  } else {
    result.error = "unknown path";
  }
  done(std::move(result));
}

}  // namespace services
