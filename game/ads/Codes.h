#pragma once

#include <string>
#include <tuple>

#include "engine/core/Record.h"

namespace game {

// One set of ad unit identifiers; an empty text switches that format off.
struct Codes {
  std::string appid;
  std::string banner;
  std::string interstitial;
  std::string rewarded;
  std::string app_open;               // NOLINT(readability-identifier-naming): asset key
  std::string rewarded_interstitial;  // NOLINT(readability-identifier-naming): asset key

  static constexpr auto Fields() {
    return std::tuple{engine::Field("appid", &Codes::appid),
                      engine::Field("banner", &Codes::banner),
                      engine::Field("interstitial", &Codes::interstitial),
                      engine::Field("rewarded", &Codes::rewarded),
                      engine::Field("app_open", &Codes::app_open),
                      engine::Field("rewarded_interstitial", &Codes::rewarded_interstitial)};
  }
  bool operator==(const Codes&) const = default;
};

}  // namespace game
