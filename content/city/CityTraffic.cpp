/*
 * Sets up a city's civilian traffic on one new object. That object carries a graph walker, which
 * gets the GPS, and a traffic system, which refers to the walker and is then filled with car
 * prefabs, paints, a junction table and spawn nodes. The table is indexed by waypoint and the
 * spawn nodes are waypoint indexes, so both are only valid for the layout they were computed from.
 * One horn clip is made per call and shared by the system and the cars built from its prefabs.
 */
#include "content/city/CityTraffic.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <utility>

#include "content/cars/CarFactory.h"
#include "content/city/CityLayout.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/math/Color.h"
#include "game/gameplay/MavrenTraffic.h"
#include "game/navigation/GPS.h"
#include "game/traffic/TrafficSystem.h"

namespace content {

namespace {

// Civilian bodies: every model but the police's own.
constexpr int kPoliceModel = 2;

// A two-tone car horn, half a second.
std::shared_ptr<engine::AudioClip> Horn() {
  constexpr int kRate = 22050;
  constexpr int kLength = kRate / 2;
  auto clip = engine::AudioClip::Create("Horn", kLength, 1, kRate);
  std::vector<float> samples(static_cast<std::size_t>(kLength));
  for (int i = 0; i < kLength; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Fades in over the first 25 ms and out over the last 25 ms (0.025 × 40 = 1), so the clip
    // begins and ends near silence instead of clicking.
    const double fade = std::min(1.0, std::min(t, 0.5 - t) * 40.0);
    const double tone =
        std::sin(2.0 * std::numbers::pi * 415.0 * t) + std::sin(2.0 * std::numbers::pi * 523.0 * t);
    // The two sines add up to at most 2, so 0.3 keeps the samples within ±0.6 and clear of
    // clipping.
    samples[static_cast<std::size_t>(i)] = static_cast<float>(0.3 * fade * tone);
  }
  clip->SetData(samples, 0);
  return clip;
}

int NearestRoad(const CityLayout& city, float coordinate) {
  int best = 0;
  for (std::size_t i = 1; i < city.roads.size(); ++i) {
    if (std::fabs(city.roads[i] - coordinate) <
        std::fabs(city.roads[static_cast<std::size_t>(best)] - coordinate))
      best = static_cast<int>(i);
  }
  return best;
}

}  // namespace

std::vector<int> JunctionEntries(const CityLayout& city) {
  std::vector<int> entries(city.waypoints.size(), -1);
  const int lines = static_cast<int>(city.roads.size());
  // The junction a waypoint stands at, −1 when it is farther than a road's width from its
  // middle (mid-lane).
  const auto junctionAt = [&](const engine::Vector3& p) {
    const int a = NearestRoad(city, p.x);
    const int b = NearestRoad(city, p.z);
    const float dx = p.x - city.roads[static_cast<std::size_t>(a)];
    const float dz = p.z - city.roads[static_cast<std::size_t>(b)];
    // With 17 road lines, a = 2 and b = 3 give 2 × 17 + 3 = 37. With 16 m roads, a waypoint 10 m
    // off on both axes is 14.1 m away and belongs to the junction; at 12 m on both it is 17 m away
    // and does not.
    return std::hypot(dx, dz) < city.settings.roadWidth ? a * lines + b : -1;
  };
  for (std::size_t i = 0; i < city.waypoints.size(); ++i) {
    const CityWaypoint& w = city.waypoints[i];
    const int here = junctionAt(w.position);
    if (here < 0) continue;
    // A lane's last waypoint links across the junction to the first of another lane, both at
    // the same junction; a lane's first links on along its own lane, away from it.
    for (const int next : w.neighbours) {
      if (junctionAt(city.waypoints[static_cast<std::size_t>(next)].position) == here) {
        entries[i] = here;
        break;
      }
    }
  }
  return entries;
}

game::TrafficSystem& BuildTraffic(const CityLayout& city,
                                  const std::shared_ptr<const CarFactory>& factory, game::GPS& gps,
                                  std::vector<engine::Ref<engine::Transform>> others) {
  engine::GameObject& object = engine::GameObject::Create("Traffic");
  auto& walker = object.AddComponent<game::MavrenTraffic>();
  walker.gps = engine::Ref<game::GPS>(gps);
  auto& traffic = object.AddComponent<game::TrafficSystem>();
  traffic.traffic = engine::Ref<game::MavrenTraffic>(walker);
  const std::shared_ptr<engine::AudioClip> horn = Horn();
  for (int model = 0; model < static_cast<int>(factory->models().size()); ++model) {
    if (model == kPoliceModel) continue;
    // The lambda holds its own shared pointers to the factory and the horn, so it can still build
    // cars after this function returns. A position in bodies is not a model number: model 2 is
    // skipped, so bodies[2] builds model 3.
    traffic.bodies.push_back(
        engine::Prefab{"TrafficCar" + std::to_string(model),
                       [factory, model, horn](engine::Transform* parent) -> engine::GameObject& {
                         engine::GameObject& car = factory->Build(model, parent);
                         auto& source = car.AddComponent<engine::AudioSource>();
                         source.clip = horn;
                         source.playOnAwake = false;
                         return car;
                       }});
  }
  traffic.paints = {{0.85F, 0.85F, 0.83F, 1.0F}, {0.08F, 0.08F, 0.09F, 1.0F},
                    {0.55F, 0.56F, 0.58F, 1.0F}, {0.62F, 0.08F, 0.08F, 1.0F},
                    {0.1F, 0.25F, 0.55F, 1.0F},  {0.9F, 0.72F, 0.1F, 1.0F},
                    {0.15F, 0.4F, 0.22F, 1.0F},  {0.45F, 0.3F, 0.18F, 1.0F},
                    {0.95F, 0.95F, 0.95F, 1.0F}, {0.3F, 0.55F, 0.75F, 1.0F}};
  traffic.junctionOf = JunctionEntries(city);
  // Junction waypoints carry a higher weight, so weight 1 picks out the mid-lane ones. A waypoint
  // without neighbours is left out because a car put there would have nowhere to drive on to.
  for (std::size_t i = 0; i < city.waypoints.size(); ++i) {
    if (city.waypoints[i].weight == 1 && !city.waypoints[i].neighbours.empty())
      traffic.spawnNodes.push_back(static_cast<int>(i));
  }
  traffic.others = std::move(others);
  traffic.hornClip = horn;
  traffic.density = 40;
  // The lowest levels draw and simulate a quarter and a half of the cars.
  traffic.qualityScale = {0.25F, 0.5F, 0.75F, 1.0F, 1.0F, 1.0F};
  traffic.carLayer = CityLayout::kTrafficLayer;
  return traffic;
}

}  // namespace content
