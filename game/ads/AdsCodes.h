#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/core/Record.h"
#include "game/ads/Codes.h"

namespace game {

// The ad unit identifiers of the build (asset "Ads/AdsCodes").
struct AdsCodes {
  static constexpr std::string_view kAsset = "Ads/AdsCodes";

  std::string currentAppID;  // NOLINT(readability-identifier-naming): asset key
  Codes android;
  Codes ios;  // carried in the asset only
  Codes debug;

  // The build runs with the test identifiers (exact, case-sensitive match).
  bool DEBUG_MODE_ACTIVE() const {  // NOLINT(readability-identifier-naming)
    return currentAppID == debug.appid;
  }
  const Codes& codes() const { return DEBUG_MODE_ACTIVE() ? debug : android; }

  // The asset, or nothing (logged) when it is missing or malformed.
  static std::optional<AdsCodes> LoadAsset();

  static constexpr auto Fields() {
    return std::tuple{engine::Field("currentAppID", &AdsCodes::currentAppID),
                      engine::Field("android", &AdsCodes::android),
                      engine::Field("ios", &AdsCodes::ios),
                      engine::Field("debug", &AdsCodes::debug)};
  }
};

}  // namespace game
