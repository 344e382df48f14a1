/*
 * Checks the junction rules that traffic relies on, then lets cars and police loose in the full
 * physics scene. Each scene test builds the city first, since rays and collisions need its
 * colliders. The traffic tests then add a GPS that mirrors the layout's waypoints, a player car
 * set as the target, and the traffic system. Because GPS points and waypoints share their indices,
 * a car's from, to and after can be looked up directly in the layout. Measurements are gathered
 * while the scene runs and judged at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "content/cars/CarFactory.h"
#include "content/city/CityBuilder.h"
#include "content/city/CityLayout.h"
#include "content/city/CityTraffic.h"
#include "content/city/LaneAutopilot.h"
#include "content/scenes/CityScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/GPS.h"
#include "game/navigation/Point.h"
#include "game/traffic/TrafficCar.h"
#include "game/traffic/TrafficSystem.h"
#include "kit/CarController.h"
#include "kit/DamageController.h"
#include "tests/support/EngineFixture.h"

namespace city_tests {
namespace {

using content::CityLayout;
using engine::Vector3;

std::shared_ptr<const CityLayout> SharedCity() {
  static const auto city = std::make_shared<const CityLayout>(CityLayout::Generate(20260615));
  return city;
}

// Copies the waypoints in order, so that point i is waypoint i. The neighbour lists hold indices
// and would lead to wrong places if a point were skipped or the list sorted.
game::GPS& Gps(const CityLayout& city) {
  auto& gps = engine::GameObject::Create("GPS").AddComponent<game::GPS>();
  for (const content::CityWaypoint& w : city.waypoints) {
    game::Point point;
    point.position = w.position;
    point.weight = w.weight;
    point.neighbours = w.neighbours;
    gps.points.push_back(std::move(point));
  }
  return gps;
}

// Two cars' footprints overlap on the ground: a box of 1.5 × 3.4 m, inside the body of every
// model, so cars that only touch do not count.
bool Overlapping(const engine::Transform& a, const engine::Transform& b) {
  // Separating axis test: two rectangles are apart exactly when their projections leave a gap on
  // the forward or side axis of one of them, which makes four axes to try. For parallel cars 2 m
  // apart side by side, the spans on the side axis are -0.75..0.75 and 1.25..2.75. That is a gap,
  // so they do not overlap.
  const std::array<const engine::Transform*, 2> cars{&a, &b};
  const Vector3 half{0.75F, 0.0F, 1.7F};
  const auto corners = [&](const engine::Transform& t) {
    std::array<Vector3, 4> c{};
    // Pitch is taken out and the length brought back to 1, so a tilted car keeps its full
    // footprint.
    const Vector3 f = Vector3{t.forward().x, 0.0F, t.forward().z}.normalized();
    const Vector3 r{f.z, 0.0F, -f.x};
    int i = 0;
    for (const float sx : {-1.0F, 1.0F})
      for (const float sz : {-1.0F, 1.0F})
        c[static_cast<std::size_t>(i++)] = t.position() + r * (sx * half.x) + f * (sz * half.z);
    return c;
  };
  const std::array<std::array<Vector3, 4>, 2> boxes{corners(a), corners(b)};
  for (const engine::Transform* t : cars) {
    const Vector3 f = Vector3{t->forward().x, 0.0F, t->forward().z}.normalized();
    for (const Vector3 axis : {f, Vector3{f.z, 0.0F, -f.x}}) {
      std::array<std::pair<float, float>, 2> span{};
      for (std::size_t k = 0; k < 2; ++k) {
        span[k] = {1e9F, -1e9F};
        for (const Vector3& p : boxes[k]) {
          const float d = Vector3::Dot(p, axis);
          span[k] = {std::min(span[k].first, d), std::max(span[k].second, d)};
        }
      }
      // One gap is enough to decide. Spans that just meet leave no gap, so exact contact of these
      // boxes counts as overlap.
      if (span[0].second < span[1].first || span[1].second < span[0].first) return false;
    }
  }
  return true;
}

using CityTrafficTest = testing_support::EngineTest;

TEST(CityTrafficRulesTest, EveryJunctionIsEnteredFromEachRoadThatReachesIt) {
  const CityLayout& city = *SharedCity();
  const std::vector<int> entries = content::JunctionEntries(city);
  std::map<int, int> lanesIn;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] < 0) continue;
    ++lanesIn[entries[i]];
    // The entry is the last waypoint before the junction, within a road's width of its middle.
    const int lines = static_cast<int>(city.roads.size());
    // A junction's number is the x road's index times the number of lines plus the z road's index.
    // With 17 lines, junction 20 is x road 1 and z road 3.
    const Vector3 middle{city.roads[static_cast<std::size_t>(entries[i] / lines)], 0.0F,
                         city.roads[static_cast<std::size_t>(entries[i] % lines)]};
    EXPECT_LT(Vector3::Distance(city.waypoints[i].position, middle), city.settings.roadWidth);
  }
  const std::size_t lines = city.roads.size();
  // The map has a key only for junctions that some lane enters, so its size shows that none is
  // missing.
  EXPECT_EQ(lanesIn.size(), lines * lines);
  // Corners are reached by two roads, edges by three, the rest by four.
  int corners = 0;
  for (const auto& [junction, lanes] : lanesIn) {
    EXPECT_GE(lanes, 2);
    EXPECT_LE(lanes, 4);
    if (lanes == 2) ++corners;
  }
  EXPECT_EQ(corners, 4);
}

// Forty cars for ten minutes round a player driving the lanes: the cars keep to the roads,
// none stands for more than 30 s without being taken away, no two overlap, and junctions are
// crossed both ways.
TEST_F(CityTrafficTest, FortyCarsDriveTheCityForTenMinutes) {
  engine::Platform::qualityLevel() = 5;
  const std::shared_ptr<const CityLayout> city = SharedCity();
  content::BuildCity(*city);
  auto factory = std::make_shared<const content::CarFactory>();
  game::GPS& gps = Gps(*city);
  auto& manager = engine::GameObject::Create("TargetManager").AddComponent<game::TargetManager>();
  engine::GameObject& playerObject = factory->Build(0);
  const content::CitySpawn& start = city->spawnPoints.front();
  playerObject.transform().SetPositionAndRotation(
      start.position + Vector3{0.0F, 0.1F, 0.0F},
      engine::Quaternion::Euler(0.0F, start.heading, 0.0F));
  auto& player = *playerObject.GetComponent<kit::CarController>();
  player.playerControlled = false;
  auto& pilot = playerObject.AddComponent<content::LaneAutopilot>();
  pilot.city = city;
  pilot.car = engine::Ref<kit::CarController>(player);
  manager.target = engine::Ref<kit::VehicleController>(player);
  game::TrafficSystem& traffic = content::BuildTraffic(*city, factory, gps);
  Step(2);
  ASSERT_EQ(traffic.cars().size(), 40U);

  const std::vector<int> entries = content::JunctionEntries(*city);
  // BlockAt's -1 says only that no block is there, so the road check also needs this outer limit,
  // and a height test for cars that fell.
  const float edge = city->halfExtent + city->settings.roadWidth;
  struct Watch {
    Vector3 last;
    int stillSeconds = 0;
    int offRoadSeconds = 0;
    int from = -1;
  };
  // Entry i has to stay with the same car for the whole run, so this relies on cars() keeping its
  // order and length.
  std::vector<Watch> watch(traffic.cars().size());
  std::map<int, std::set<int>> headingsThrough;  // junction → the ways cars left it (0..3)
  int worstStill = 0;
  int worstOffRoad = 0;
  int overlaps = 0;
  int crossings = 0;
  for (int second = 0; second < 600; ++second) {
    // Junction crossings are seen frame by frame: a car whose node behind turns from a
    // junction's entry to the lane it left by.
    for (int frame = 0; frame < 60; ++frame) {
      Step();
      const std::vector<game::TrafficCar*> cars = traffic.cars();
      for (std::size_t i = 0; i < cars.size(); ++i) {
        const game::TrafficCar& car = *cars[i];
        if (car.from == watch[i].from) continue;
        const int left = watch[i].from;
        // Stored before the filters below, so that a change which is not a crossing still updates
        // the node to compare with next time.
        watch[i].from = car.from;
        // The sign tests come first because left is used as an index. After them, only a move that
        // began at a junction's entry counts as a crossing.
        if (left < 0 || car.from < 0 || entries[static_cast<std::size_t>(left)] < 0) continue;
        const Vector3 way = city->waypoints[static_cast<std::size_t>(car.from)].position -
                            city->waypoints[static_cast<std::size_t>(left)].position;
        if (way.magnitude() > 40.0F) continue;  // put down elsewhere, not a crossing
        // The larger component picks the way out: 0 is +z, 1 is +x, 2 is -z and 3 is -x. A move of
        // (-12, 0, 5) gives 3.
        const int heading =
            std::fabs(way.x) > std::fabs(way.z) ? (way.x > 0.0F ? 1 : 3) : (way.z > 0.0F ? 0 : 2);
        headingsThrough[entries[static_cast<std::size_t>(left)]].insert(heading);
        ++crossings;
      }
    }
    const std::vector<game::TrafficCar*> cars = traffic.cars();
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const game::TrafficCar& car = *cars[i];
      if (!car.placed) continue;
      const Vector3 at = car.transform().position();
      Watch& w = watch[i];
      // Measured against the position one second earlier, so a car creeping along at less than 1 m
      // per second counts as standing.
      const bool moved = Vector3::Distance(at, w.last) > 1.0F;
      w.stillSeconds = moved ? 0 : w.stillSeconds + 1;
      w.last = at;
      const bool onRoad = city->BlockAt(at.x, at.z) == -1 && std::fabs(at.x) < edge &&
                          std::fabs(at.z) < edge && at.y > -1.0F;
      w.offRoadSeconds = onRoad ? 0 : w.offRoadSeconds + 1;
      worstStill = std::max(worstStill, w.stillSeconds);
      worstOffRoad = std::max(worstOffRoad, w.offRoadSeconds);
      for (std::size_t j = i + 1; j < cars.size(); ++j) {
        if (!cars[j]->placed) continue;
        // A cheap first filter that loses no overlap on level ground: the box's half diagonal is
        // sqrt(0.75 * 0.75 + 1.7 * 1.7), about 1.86 m, so two boxes can only meet with their
        // centres within about 3.72 m.
        if (Vector3::Distance(at, cars[j]->transform().position()) < 5.0F &&
            Overlapping(car.transform(), cars[j]->transform()))
          ++overlaps;
      }
    }
  }
  EXPECT_LE(worstStill, 30);
  EXPECT_LE(worstOffRoad, 3);  // a knock onto the kerb is put right within a few seconds
  EXPECT_EQ(overlaps, 0);
  int bothWays = 0;
  for (const auto& [junction, headings] : headingsThrough) {
    // Opposite headings differ by 2, so +z with -z or +x with -x at the same junction counts. A
    // junction left by headings 0 and 1 alone does not.
    if ((headings.count(0) != 0U && headings.count(2) != 0U) ||
        (headings.count(1) != 0U && headings.count(3) != 0U))
      ++bothWays;
  }
  EXPECT_GT(crossings, 200);
  EXPECT_GE(bothWays, 10);
  RecordProperty("crossings", crossings);
  RecordProperty("resets", traffic.resets());
  RecordProperty("met", traffic.carsMet());
  std::printf("crossings %d, junctions both ways %d, resets %d, met %d, worst still %d s\n",
              crossings, bothWays, traffic.resets(), traffic.carsMet(), worstStill);
}

// A traffic car coming up behind the player's standing car stops short of it and honks; it
// neither touches the car nor ends the player's score run.
TEST_F(CityTrafficTest, ACarStopsBehindThePlayerAndHonks) {
  engine::Platform::qualityLevel() = 5;
  engine::Prefs::SetInt("traffic_density", 1);
  const std::shared_ptr<const CityLayout> city = SharedCity();
  content::BuildCity(*city);
  auto factory = std::make_shared<const content::CarFactory>();
  game::GPS& gps = Gps(*city);
  auto& manager = engine::GameObject::Create("TargetManager").AddComponent<game::TargetManager>();
  // A straight lane: the first waypoint after a junction and the four after it.
  std::size_t lane = 0;
  // Runs on until a junction-weight waypoint has its direct successor in the list as its first
  // neighbour, which marks the start of a lane stored in driving order. node(i) relies on that
  // order when it adds i to the index.
  while (city->waypoints[lane].weight != CityLayout::kJunctionWeight ||
         city->waypoints[lane].neighbours.front() != static_cast<int>(lane) + 1)
    ++lane;
  const auto node = [&](std::size_t i) { return city->waypoints[lane + i].position; };
  const Vector3 along = (node(1) - node(0)).normalized();
  const float heading = std::atan2(along.x, along.z) * 57.2957795F;
  engine::GameObject& playerObject = factory->Build(0);
  playerObject.transform().SetPositionAndRotation(node(4) + Vector3{0.0F, 0.1F, 0.0F},
                                                  engine::Quaternion::Euler(0.0F, heading, 0.0F));
  auto& player = *playerObject.GetComponent<kit::CarController>();
  player.playerControlled = false;
  manager.target = engine::Ref<kit::VehicleController>(player);
  int playerKnocks = 0;
  playerObject.GetComponent<kit::DamageController>()->collisionCallback =
      [&playerKnocks](const engine::Collision&) { ++playerKnocks; };
  game::TrafficSystem& traffic = content::BuildTraffic(*city, factory, gps);
  traffic.firstSpawnMin = 0.0F;
  Step(3);
  ASSERT_EQ(traffic.cars().size(), 1U);
  game::TrafficCar& car = *traffic.cars().front();
  // The car's place on its route has to be set along with its position: from is the waypoint
  // behind it, to the one ahead and after the one beyond. Otherwise its route would still belong
  // to wherever it was first put down.
  car.from = static_cast<int>(lane);
  car.to = static_cast<int>(lane) + 1;
  car.after = static_cast<int>(lane) + 2;
  car.transform().SetPositionAndRotation(node(0) + Vector3{0.0F, 0.3F, 0.0F},
                                         engine::Quaternion::Euler(0.0F, heading, 0.0F));
  float nearest = 1e9F;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    Step();
    // The closest approach is kept over all 1200 frames, since a car could come too near and then
    // roll back. The final gap alone would hide that.
    nearest = std::min(nearest, Vector3::Distance(car.transform().position(),
                                                  playerObject.transform().position()));
  }
  const float gap =
      Vector3::Distance(car.transform().position(), playerObject.transform().position());
  EXPECT_GT(nearest, 5.0F) << "stopped short";
  EXPECT_LT(gap, 14.0F) << "came right up";
  EXPECT_GE(car.honks, 1);
  EXPECT_EQ(playerKnocks, 0);
  // The car stays near the player for many frames but must be counted once.
  EXPECT_EQ(traffic.carsMet(), 1);
}

// The drive's police start where the player's spawn point cannot see them: no police car then
// reaches a player who has not yet moved.
TEST_F(CityTrafficTest, HiddenPoliceStartOutOfSightOfTheSpawnPoint) {
  const std::shared_ptr<const CityLayout> city = SharedCity();
  content::BuildCity(*city);
  const content::CarFactory factory;
  for (const std::size_t spawn : {std::size_t{0}, std::size_t{5}, std::size_t{17}}) {
    // Both ends of the sight line are raised by 1 m, so that it runs above the road surface
    // instead of along it.
    const Vector3 from = city->spawnPoints[spawn].position + Vector3{0.0F, 1.0F, 0.0F};
    const std::vector<game::PursuitAIControl*> police =
        content::BuildPolice(*city, factory, from, 6, true);
    EXPECT_EQ(police.size(), 6U);
    for (const game::PursuitAIControl* cop : police) {
      const Vector3 at = cop->transform().position() + Vector3{0.0F, 1.0F, 0.0F};
      EXPECT_GE(Vector3::Distance(at, from), 150.0F);
      // A hit means that something on the solid layer stands between the two points, so true is
      // the hidden case.
      EXPECT_TRUE(engine::Physics::Linecast(from, at, 1 << CityLayout::kSolidLayer))
          << "seen from spawn point " << spawn;
    }
  }
}

}  // namespace
}  // namespace city_tests
