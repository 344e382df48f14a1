/*
 * Gathers a car's looks, tuning and drive layout into one record that is saved, loaded and
 * compared as a unit.
 */
#pragma once

#include <tuple>

#include "engine/core/Record.h"
#include "game/data/Colors.h"
#include "game/data/DriveMode.h"
#include "game/data/Improvements.h"
#include "game/data/Mechanics.h"
#include "game/data/Parts.h"

namespace game {

// How one car is dressed and tuned; also the content of the per-model customisation files.
struct CustomsItems {
  Colors colors;
  Mechanics mechanics;
  Improvements improvements;
  Parts adjusts;
  DriveMode driveMode = DriveMode::FWD;

  static constexpr auto Fields() {
    // Only members listed here reach the file: one left out would come back with its default after
    // loading, although operator== would still compare it.
    return std::tuple{engine::Field("colors", &CustomsItems::colors),
                      engine::Field("mechanics", &CustomsItems::mechanics),
                      engine::Field("improvements", &CustomsItems::improvements),
                      engine::Field("adjusts", &CustomsItems::adjusts),
                      engine::Field("driveMode", &CustomsItems::driveMode)};
  }
  bool operator==(const CustomsItems&) const = default;
};

}  // namespace game
