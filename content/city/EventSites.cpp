#include "content/city/EventSites.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/core/math/MathUtil.h"

namespace content {

namespace {

// A lane waypoint between junctions, facing along its lane.
CitySpawn LanePoint(const CityLayout& city, std::size_t index) {
  const CityWaypoint& point = city.waypoints[index];
  CitySpawn spawn{point.position, 0.0F};
  if (!point.neighbours.empty()) {
    const engine::Vector3 along =
        city.waypoints[static_cast<std::size_t>(point.neighbours.front())].position -
        point.position;
    spawn.heading = std::atan2(along.x, along.z) * engine::kRad2Deg;
  }
  return spawn;
}

// The lane waypoint (not at a junction) nearest to `target`.
std::size_t NearestLane(const CityLayout& city, engine::Vector3 target) {
  std::size_t best = 0;
  float bestDistance = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < city.waypoints.size(); ++i) {
    const CityWaypoint& point = city.waypoints[i];
    if (point.weight != 1 || point.neighbours.empty()) continue;
    const float d = engine::Vector3::Distance(point.position, target);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

EventSites EventSites::Place(const CityLayout& city) {
  EventSites sites;
  const std::size_t roads = city.roads.size();
  const float h = city.halfExtent;
  // All three in the city's east, a few blocks apart: the race runs north from the south-east,
  // the drift zone is a junction past its finish, the pickup a little west of that; all low
  // enough on the map that the full map opens with their pins below the drive's banner.
  const engine::Vector3 raceStart{city.roads[roads / 2 + 3], 0.0F, -0.45F * h};
  sites.race.start = LanePoint(city, NearestLane(city, raceStart));
  sites.race.finish =
      city.waypoints[NearestLane(city, raceStart + engine::Vector3{kRaceLength * 0.6F, 0.0F,
                                                                   kRaceLength * 0.8F})]
          .position;
  sites.drift.center = {city.roads[roads / 2 + 5], 0.0F, city.roads[roads / 2 + 3]};
  sites.delivery.pickup = LanePoint(city, NearestLane(city, {0.3F * h, 0.0F, 0.28F * h}));
  for (int k = 0; k < kAddresses; ++k) {
    // Round the pickup a third of a turn at a time, starting north-east.
    const float angle = (45.0F + 120.0F * static_cast<float>(k)) * engine::kDeg2Rad;
    const engine::Vector3 target =
        sites.delivery.pickup.position +
        engine::Vector3{std::sin(angle), 0.0F, std::cos(angle)} * kAddressDistance;
    sites.delivery.addresses.push_back(city.waypoints[NearestLane(city, target)].position);
  }
  return sites;
}

}  // namespace content
