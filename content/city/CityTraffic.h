#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
namespace game {
class GPS;
class TrafficSystem;
}  // namespace game

namespace content {

class CarFactory;
struct CityLayout;

// The city's traffic rules: which lane waypoints enter which junction, where cars may be put
// down (mid-lane, never at a junction), which bodies and colours civilian cars wear, the horn,
// and how many cars each quality level affords. Builds the graph walker and the traffic system
// over `gps`, whose points must be the city's waypoints in their order. `others` are cars the
// traffic keeps clear of besides the player's (the police).
game::TrafficSystem& BuildTraffic(const CityLayout& city,
                                  const std::shared_ptr<const CarFactory>& factory, game::GPS& gps,
                                  std::vector<engine::Ref<engine::Transform>> others = {});

// Per waypoint of the city: the junction its lane enters there, −1 where it does not end at
// one. Junction (a, b) sits at x = roads[a], z = roads[b] and is numbered a × roads + b.
std::vector<int> JunctionEntries(const CityLayout& city);

}  // namespace content
