#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/Record.h"

namespace game {

// The player's best result of one city event.
struct EventBest {
  std::string id;       // the event's key
  float result = 0.0F;  // points (drift) or seconds (race, delivery)
  int medal = 0;        // 0 none, 1 bronze, 2 silver, 3 gold

  static constexpr auto Fields() {
    return std::tuple{engine::Field("id", &EventBest::id),
                      engine::Field("result", &EventBest::result),
                      engine::Field("medal", &EventBest::medal)};
  }
  bool operator==(const EventBest&) const = default;
};

// Every best, file ".MVN_EVT". `version` says how the results are kept; a file of another
// version is not this build's to read.
struct EventBests {
  static constexpr int kVersion = 1;

  int version = kVersion;
  std::vector<EventBest> bests;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("version", &EventBests::version),
                      engine::Field("bests", &EventBests::bests)};
  }
  bool operator==(const EventBests&) const = default;

  // The best of `id`, or null before its first completed run.
  const EventBest* Find(std::string_view id) const;
  // Keeps `result` when it beats the best of `id` (higher or lower is better); whether it did.
  bool Offer(std::string_view id, float result, int medal, bool higherIsBetter);
};

}  // namespace game
