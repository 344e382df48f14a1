#pragma once

#include <tuple>

#include "engine/core/Record.h"
#include "game/data/CustomsItems.h"

namespace game {

// One car the player owns.
struct Car {
  int databaseIndex = 0;  // garage size when the record was made
  int storeIndex = 0;     // catalog index of the model
  CustomsItems items;

  // The empty record the reader fills in.
  Car() = default;
  // A new car of catalog index `storeIndex`, numbered after the current save's garage.
  explicit Car(int storeIndex);

  static constexpr auto Fields() {
    return std::tuple{engine::Field("databaseIndex", &Car::databaseIndex),
                      engine::Field("storeIndex", &Car::storeIndex),
                      engine::Field("items", &Car::items)};
  }
  bool operator==(const Car&) const = default;
};

}  // namespace game
