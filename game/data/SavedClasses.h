#pragma once

#include "game/data/Economy.h"
#include "game/data/Garage.h"
#include "game/data/User.h"

namespace game {

// The three player records a save component holds; each is written to a file of its own.
struct SavedClasses {
  User user;
  Economy economy;
  Garage garage;

  bool operator==(const SavedClasses&) const = default;
};

}  // namespace game
