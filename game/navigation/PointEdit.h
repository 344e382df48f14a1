#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace game {

// Authoring marker of one waypoint, a child of the GPS object. `GPS::LoadGPSData` turns the
// markers into the stored `points`; nothing reads them while the game runs.
class PointEdit : public engine::Component {
 public:
  std::vector<engine::Ref<PointEdit>> neighbours;  // waypoints reachable from this one (one-way)
  engine::Vector3 position;                        // the waypoint's stored position
  int weight = 0;                                  // extra cost of passing through it
  int index = 0;                                   // its position among the GPS's children
};

}  // namespace game
