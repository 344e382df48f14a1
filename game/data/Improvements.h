/*
 * Pairs two switches, both off by default, with the key names they are saved under; after a
 * rename, values in older files go unread.
 */
#pragma once

#include <tuple>

#include "engine/core/Record.h"

namespace game {

// Performance switches of the engine configuration.
struct Improvements {
  bool turbo = false;
  bool boost = false;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("turbo", &Improvements::turbo),
                      engine::Field("boost", &Improvements::boost)};
  }
  bool operator==(const Improvements&) const = default;
};

}  // namespace game
