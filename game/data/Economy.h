#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Record.h"

namespace game {

// Wallet and reward state, file ".MVN_ECO".
struct Economy {
  int coins = 0;
  int ruby = 0;
  std::int64_t redeemAt = 0;  // 100 ns ticks since 0001-01-01, local clock
  int redeemLevel = 0;        // next rung of the daily-reward ladder
  std::vector<std::string> redeemedCodes;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("coins", &Economy::coins),
                      engine::Field("ruby", &Economy::ruby),
                      engine::Field("redeemAt", &Economy::redeemAt),
                      engine::Field("redeemLevel", &Economy::redeemLevel),
                      engine::Field("redeemedCodes", &Economy::redeemedCodes)};
  }
  bool operator==(const Economy&) const = default;
};

}  // namespace game
