#pragma once

#include <vector>

#include "engine/core/math/Vector3.h"

namespace game {

// One waypoint as the scene stores it: where it is, what passing through it costs, and which
// waypoints can be driven to from it (one-way links, as indexes into the GPS's `points`).
struct Point {
  std::vector<int> neighbours;  // indexes into GPS::points
  engine::Vector3 position;     // world position
  int weight = 0;               // extra cost of passing through this waypoint
};

}  // namespace game
