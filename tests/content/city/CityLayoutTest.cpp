/*
 * Checks generated cities at two levels: the plain layout data, including the drawn map, and the
 * engine scene built from it. The layout tests share one full-size city through City() and only
 * read it. The builder tests make a smaller city of four blocks a side, put it into the physics
 * world and probe it with rays and moving cars. The chase tests drive real cars over a full layout
 * and look at where they end up and when the sirens sound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "content/cars/CarFactory.h"
#include "content/city/CityBuilder.h"
#include "content/city/CityLayout.h"
#include "content/city/CityMap.h"
#include "content/city/LaneAutopilot.h"
#include "content/scenes/CityScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/car/CarSounds.h"
#include "game/gameplay/PursuitAIControl.h"
#include "kit/CarController.h"
#include "tests/support/EngineFixture.h"

namespace city_tests {
namespace {

using content::CityBox;
using content::CityLayout;
using engine::Vector3;

// Generated on first use and kept for the whole run. It is handed out const because a change made
// by one test would show up in the others.
const CityLayout& City() {
  static const CityLayout city = CityLayout::Generate(20260615);
  return city;
}

// Compares the ground plan only, so height is left out. The lot is a square round center and half
// is half its side. The extra 1e-3 lets a box that lies right on the edge pass despite float
// rounding.
bool Inside(const CityBox& box, Vector3 center, float half) {
  return box.center.x - 0.5F * box.size.x >= center.x - half - 1e-3F &&
         box.center.x + 0.5F * box.size.x <= center.x + half + 1e-3F &&
         box.center.z - 0.5F * box.size.z >= center.z - half - 1e-3F &&
         box.center.z + 0.5F * box.size.z <= center.z + half + 1e-3F;
}

// Two boxes overlap when their centres are closer than half their summed sizes on both axes. With
// widths 10 and 20 the limit in x is 15. The comparison is strict, so walls that meet at exactly
// 15 do not count.
bool Overlap(const CityBox& a, const CityBox& b) {
  return std::fabs(a.center.x - b.center.x) < 0.5F * (a.size.x + b.size.x) &&
         std::fabs(a.center.z - b.center.z) < 0.5F * (a.size.z + b.size.z);
}

TEST(CityLayoutTest, TheSameSeedGivesTheSameCityBitForBit) {
  const CityLayout again = CityLayout::Generate(20260615);
  EXPECT_EQ(again.Hash(), City().Hash());
  const content::CityMap a = content::CityMap::Render(City(), 512, 1024.0F);
  const content::CityMap b = content::CityMap::Render(again, 512, 1024.0F);
  EXPECT_EQ(a.rgba, b.rgba);
  const CityLayout other = CityLayout::Generate(20260616);
  EXPECT_NE(other.Hash(), City().Hash());
  // Beyond the hash: the buildings themselves differ between seeds.
  int differing = 0;
  for (std::size_t i = 0; i < other.blocks.size(); ++i) {
    const auto& mine = City().blocks[i].buildings;
    const auto& theirs = other.blocks[i].buildings;
    // Adds 1 for a block whose building count differs or, with equal counts, whose first building
    // has another size. The order of the tests matters: mine[0] is read only when mine has an
    // entry, and equal counts then mean theirs has one too. Blocks empty in both cities add
    // nothing.
    differing +=
        mine.size() != theirs.size() || (!mine.empty() && !(mine[0].size == theirs[0].size));
  }
  EXPECT_GT(differing, 200);
}

TEST(CityLayoutTest, AGridOfAtLeastTwoKilometresWithTheTwoLotsInside) {
  const CityLayout& city = City();
  EXPECT_GE(2.0F * city.halfExtent, 2000.0F);
  ASSERT_EQ(city.blocks.size(), 256U);
  ASSERT_GE(city.carShop.block, 0);
  ASSERT_GE(city.garage.block, 0);
  EXPECT_NE(city.carShop.block, city.garage.block);
  EXPECT_EQ(city.blocks[static_cast<std::size_t>(city.carShop.block)].kind,
            content::BlockKind::kCarShop);
  EXPECT_EQ(city.blocks[static_cast<std::size_t>(city.garage.block)].kind,
            content::BlockKind::kGarage);
  // The entrance is on the lot's sidewalk, a step from the road.
  EXPECT_EQ(city.BlockAt(city.carShop.entrance.x, city.carShop.entrance.z), city.carShop.block);
  // BlockAt gives -1 where no block lies, which is how the tests recognise road. Four metres
  // towards -z from the entrance must already be off the lot.
  EXPECT_EQ(city.BlockAt(city.carShop.entrance.x, city.carShop.entrance.z - 4.0F), -1);

  int buildings = 0;
  int parks = 0;
  for (const content::CityBlock& block : city.blocks) {
    const float half = 0.5F * block.size;
    parks += block.kind == content::BlockKind::kPark ? 1 : 0;
    buildings += static_cast<int>(block.buildings.size());
    for (const CityBox& b : block.buildings) {
      // Buildings must leave the sidewalk free on all four sides, so the allowed square shrinks by
      // its width. Props may stand on the sidewalk and get the whole block.
      EXPECT_TRUE(Inside(b, block.center, half - city.settings.sidewalk)) << "off its lot";
      EXPECT_GT(b.size.y, 5.0F);
    }
    for (const CityBox& p : block.props)
      EXPECT_TRUE(Inside(p, block.center, half));
    for (std::size_t i = 0; i < block.buildings.size(); ++i)
      for (std::size_t j = i + 1; j < block.buildings.size(); ++j)
        EXPECT_FALSE(Overlap(block.buildings[i], block.buildings[j]));
  }
  EXPECT_GT(buildings, 1000);
  EXPECT_GT(parks, 0);
}

TEST(CityLayoutTest, LanesCoverEveryRoadOneWayOnTheRightAndConnectEverything) {
  const CityLayout& city = City();
  const auto& points = city.waypoints;
  ASSERT_GE(points.size(), 2000U);
  int junction = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const content::CityWaypoint& w = points[i];
    ASSERT_FALSE(w.neighbours.empty()) << "dead end at " << i;
    EXPECT_EQ(city.BlockAt(w.position.x, w.position.z), -1) << "waypoint " << i << " off road";
    for (const int n : w.neighbours) {
      ASSERT_GE(n, 0);
      ASSERT_LT(static_cast<std::size_t>(n), points.size());
      EXPECT_NE(static_cast<std::size_t>(n), i);
      const Vector3 step = points[static_cast<std::size_t>(n)].position - w.position;
      // Inside a segment: the lane runs on the right of its road's centre line.
      if (w.weight == 1 || points[static_cast<std::size_t>(n)].weight == 1) {
        // Turning d a quarter clockwise seen from above gives the driver's right: north (0, 0, 1)
        // becomes east (1, 0, 0), and east becomes south (0, 0, -1). Links between two junction
        // waypoints are left out, since a turn need not run along a centre line.
        const Vector3 d = step.normalized();
        const Vector3 right{d.z, 0.0F, -d.x};
        const float across = Vector3::Dot(w.position, right);
        float nearest = 1e9F;
        for (const float road : city.roads) {
          // The road's coordinate takes the sign of the right vector, so that both directions of
          // travel can be compared. Southbound on a road at x = 100 with the lane at x = 96.5,
          // right is (-1, 0, 0), across is -96.5 and off is -96.5 + 100 = 3.5.
          const float off = across - road * (std::fabs(right.x) > 0.5F ? right.x : right.z);
          // Compares sizes but keeps the sign, so a lane on the wrong side of its road comes out
          // negative and fails the check below.
          if (std::fabs(off) < std::fabs(nearest)) nearest = off;
        }
        EXPECT_NEAR(nearest, city.settings.laneOffset, 1e-3F) << "waypoint " << i;
        EXPECT_LE(step.magnitude(), city.settings.waypointSpacing * 1.3F);
      }
    }
    junction += w.weight > 1 ? 1 : 0;
    if (w.weight > 1) {
      EXPECT_EQ(w.weight, CityLayout::kJunctionWeight);
    }
  }
  EXPECT_GT(junction, 1000);
  EXPECT_LT(junction, static_cast<int>(points.size()));

  // Every waypoint reaches every other one (one-way links, so both directions are searched).
  const auto reach = [&](bool reverse) {
    std::vector<std::vector<int>> back(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
      for (const int n : points[i].neighbours)
        back[static_cast<std::size_t>(n)].push_back(static_cast<int>(i));
    std::vector<bool> seen(points.size(), false);
    std::queue<int> open;
    open.push(0);
    // Waypoints are marked when queued, not when taken out. Otherwise one with several incoming
    // links could be queued twice and count would run too high.
    seen[0] = true;
    std::size_t count = 1;
    while (!open.empty()) {
      const int at = open.front();
      open.pop();
      for (const int n : reverse ? back[static_cast<std::size_t>(at)]
                                 : points[static_cast<std::size_t>(at)].neighbours) {
        if (!seen[static_cast<std::size_t>(n)]) {
          seen[static_cast<std::size_t>(n)] = true;
          ++count;
          open.push(n);
        }
      }
    }
    return count;
  };
  // Waypoint 0 reaches everything and everything reaches waypoint 0, so a route between any two
  // waypoints exists through it. Two searches therefore do the work of one per waypoint.
  EXPECT_EQ(reach(false), points.size());
  EXPECT_EQ(reach(true), points.size());
}

TEST(CityLayoutTest, SpawnPointsStandOnLanesFacingAlongThem) {
  const CityLayout& city = City();
  ASSERT_GE(city.spawnPoints.size(), 21U) << "a player and twenty police cars";
  for (const content::CitySpawn& s : city.spawnPoints) {
    EXPECT_EQ(city.BlockAt(s.position.x, s.position.z), -1);
    const bool onLane =
        std::any_of(city.waypoints.begin(), city.waypoints.end(),
                    [&](const content::CityWaypoint& w) { return w.position == s.position; });
    // Must hold before the search below, whose iterator is dereferenced without a check against
    // end().
    ASSERT_TRUE(onLane);
    // Facing the next waypoint of its lane.
    const auto at =
        std::find_if(city.waypoints.begin(), city.waypoints.end(),
                     [&](const content::CityWaypoint& w) { return w.position == s.position; });
    const Vector3 next = city.waypoints[static_cast<std::size_t>(at->neighbours.front())].position;
    const Vector3 d = next - s.position;
    // atan2 with x first measures degrees clockwise from +z: a step along +z gives 0, one along +x
    // gives 90. The factor is 180 / pi.
    EXPECT_NEAR(std::atan2(d.x, d.z) * 57.29578F, s.heading, 1e-3F);
  }
  EXPECT_LT(std::fabs(city.spawnPoints[0].position.x), 80.0F) << "the first is in the middle";
  EXPECT_LT(std::fabs(city.spawnPoints[0].position.z), 80.0F);
}

TEST(CityLayoutTest, BadSettingsAreRefused) {
  CityLayout::Settings narrow;
  narrow.roadWidth = 6.0F;  // lanes 3.5 m off the centre would leave the road
  EXPECT_THROW(CityLayout::Generate(1, narrow), std::invalid_argument);
  CityLayout::Settings one;
  one.blocks = 1;
  EXPECT_THROW(CityLayout::Generate(1, one), std::invalid_argument);
  EXPECT_THROW(content::CityMap::Render(City(), 0, 1000.0F), std::invalid_argument);
}

TEST(CityLayoutTest, TheMapShowsNorthAtTheTopAndRoofsDarkerThanPavement) {
  const CityLayout& city = City();
  const content::CityMap map = content::CityMap::Render(city, 1024, 1024.0F);
  ASSERT_EQ(map.rgba.size(), 1024U * 1024U * 4U);
  const auto pixel = [&](float x, float z) {
    // 1024 pixels span 2048 m, so a pixel covers 2 m. The z axis is flipped because row 0 is the
    // northern edge. The point (0, 900) falls on column 512, row 62, which starts at index (62 *
    // 1024 + 512) * 4 = 256000. Points must lie inside the map, as nothing is clamped here.
    const int column = static_cast<int>((x + 1024.0F) / 2.0F);
    const int row = static_cast<int>((1024.0F - z) / 2.0F);
    const std::size_t i =
        (static_cast<std::size_t>(row) * 1024U + static_cast<std::size_t>(column)) * 4U;
    return std::vector<int>{map.rgba[i], map.rgba[i + 1], map.rgba[i + 2], map.rgba[i + 3]};
  };
  // The northern-most row of blocks is near the top of the picture.
  const content::CityBlock& north = city.blocks.back();
  ASSERT_GT(north.center.z, 900.0F);
  const content::CityBlock* built = nullptr;
  for (const content::CityBlock& b : city.blocks)
    if (b.kind == content::BlockKind::kBuildings && b.center.z > 900.0F) built = &b;
  ASSERT_NE(built, nullptr);
  const CityBox& roof = built->buildings.front();
  const std::vector<int> r = pixel(roof.center.x, roof.center.z);
  EXPECT_EQ(r[0], static_cast<int>(std::lround(roof.color.r * 0.8F * 255.0F)));
  EXPECT_EQ(r[3], 255);
  // Halfway between two crossing roads, so the sample lies on road 8 away from the junctions.
  const std::vector<int> road = pixel(city.roads[8], 0.5F * (city.roads[3] + city.roads[4]));
  EXPECT_EQ(road[0], static_cast<int>(std::lround(0.25F * 255.0F)));
  const std::vector<int> shop = pixel(city.carShop.center.x, city.carShop.center.z - 20.0F);
  EXPECT_EQ(shop[0], static_cast<int>(std::lround(0.85F * 255.0F))) << "the shop's yellow lot";
}

using CityBuilderTest = testing_support::EngineTest;

TEST_F(CityBuilderTest, BuildingsAreSolidAndTheRoadsClear) {
  content::CityLayout::Settings small;
  small.blocks = 4;
  const CityLayout city = CityLayout::Generate(7, small);
  engine::GameObject& root = content::BuildCity(city);
  EXPECT_EQ(root.transform().childCount(), 4 + 16);  // ground, markings, barrier, lamps; blocks
  Step();
  const content::CityBlock& block = city.blocks[5];
  ASSERT_FALSE(block.buildings.empty());
  const CityBox& b = block.buildings[0];
  engine::RaycastHit hit;
  // The ray starts 100 m above the box's centre, so it begins above the roof of anything under 200
  // m tall. The hit must be the top face, at the centre plus half the height.
  ASSERT_TRUE(engine::Physics::Raycast(b.center + Vector3{0.0F, 100.0F, 0.0F}, Vector3::Down(), hit,
                                       200.0F, 1 << CityLayout::kSolidLayer));
  EXPECT_NEAR(hit.point.y, b.center.y + 0.5F * b.size.y, 1e-3F);
  // Along a lane at bumper height, from one end of the city to the other: nothing in the way.
  const content::CityWaypoint& start = city.waypoints.front();
  EXPECT_FALSE(engine::Physics::Raycast(start.position + Vector3{0.0F, 0.5F, -5.0F},
                                        Vector3::Forward(), 2.0F * city.halfExtent - 20.0F,
                                        engine::Physics::kAllLayers));
  // The ground is under everything.
  EXPECT_TRUE(engine::Physics::Raycast({0.0F, 5.0F, 0.0F}, Vector3::Down(), hit, 10.0F,
                                       1 << CityLayout::kGroundLayer));
}

// Driven off the outer road at speed, in every direction, a car is stopped by the wall round the
// city instead of leaving the ground behind.
TEST_F(CityBuilderTest, TheEdgeBarrierKeepsCarsInTheCity) {
  content::CityLayout::Settings small;
  small.blocks = 4;
  const CityLayout city = CityLayout::Generate(7, small);
  content::BuildCity(city);
  const content::CarFactory factory;
  const float outerRoad = city.roads.back();
  struct Run {
    Vector3 start;
    float heading;  // degrees
  };
  // Each car starts on an outermost road and faces outwards: heading 90 is +x, -90 is -x, 0 is +z
  // and 180 is -z. Negating the coordinate counts on the grid being centred on the origin.
  const Run runs[] = {{{outerRoad, 0.0F, 0.0F}, 90.0F},
                      {{-outerRoad, 0.0F, 10.0F}, -90.0F},
                      {{0.0F, 0.0F, outerRoad}, 0.0F},
                      {{10.0F, 0.0F, -outerRoad}, 180.0F}};
  std::vector<kit::CarController*> cars;
  for (const Run& run : runs) {
    engine::GameObject& car = factory.Build(0);
    car.transform().SetPositionAndRotation(run.start + Vector3{0.0F, 0.3F, 0.0F},
                                           engine::Quaternion::Euler(0.0F, run.heading, 0.0F));
    auto* controller = car.GetComponent<kit::CarController>();
    controller->playerControlled = false;
    cars.push_back(controller);
  }
  Step();
  for (std::size_t i = 0; i < cars.size(); ++i) {
    engine::Rigidbody* body = cars[i]->rigidbody();
    ASSERT_NE(body, nullptr);
    body->SetVelocity(cars[i]->transform().forward() * 40.0F);
  }
  StepSeconds(6.0);
  const float wall = city.halfExtent + content::kEdgeBarrierGap;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const Vector3 p = cars[i]->transform().position();
    // The larger of |x| and |z| measures against a square wall, so one limit serves all four runs.
    // The height check below catches a car that stayed within the square but sank below the
    // ground.
    EXPECT_LT(std::max(std::fabs(p.x), std::fabs(p.z)), wall) << "car " << i;
    EXPECT_GT(p.y, -0.5F) << "car " << i;
  }
}

}  // namespace
}  // namespace city_tests

namespace city_tests {
namespace {

using CityChaseTest = testing_support::EngineTest;

// The chase in the city, run twice from scratch: every car ends bit for bit where it did.
TEST_F(CityChaseTest, AChaseRunTwiceEndsTheSame) {
  auto city = std::make_shared<const CityLayout>(CityLayout::Generate(content::kCitySeed));
  const auto run = [&] {
    const content::CityChase chase = content::BuildCityChase(*city, 4, false);
    for (game::PursuitAIControl* police : chase.police)
      police->InPursuit = true;
    auto& pilot = chase.player->gameObject().AddComponent<content::LaneAutopilot>();
    pilot.city = city;
    pilot.car = engine::Ref<kit::CarController>(*chase.player);
    Step(400);
    // Positions are copied out as plain values, because the first run's results must outlive the
    // cars when the engine is restarted.
    std::vector<Vector3> where{chase.player->transform().position()};
    for (const game::PursuitAIControl* police : chase.police)
      where.push_back(police->transform().position());
    return where;
  };
  const std::vector<Vector3> first = run();
  // The second run builds the whole chase again, so the first one's cars have to be gone before it
  // starts. Any left over could get in the way and change the drive.
  Restart();
  const std::vector<Vector3> second = run();
  ASSERT_EQ(first.size(), 5U);
  // Two runs in which nothing moved would also match, so the player must have got well away from
  // the start for the comparison to mean something.
  EXPECT_GT(Vector3::Distance(first[0], city->spawnPoints.front().position), 50.0F)
      << "the player drove off";
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, second[i].x) << "car " << i;
    EXPECT_EQ(first[i].z, second[i].z) << "car " << i;
  }
}

// The police's sirens sound while their drivers pursue, and not before.
TEST_F(CityChaseTest, PoliceSirensSoundWhileTheyPursue) {
  auto city = std::make_shared<const CityLayout>(CityLayout::Generate(content::kCitySeed));
  const content::CityChase chase = content::BuildCityChase(*city, 3, false);
  Step(30);
  for (const game::PursuitAIControl* police : chase.police) {
    const auto* sounds = police->GetComponent<game::CarSounds>();
    ASSERT_NE(sounds, nullptr);
    // Compared with the flag rather than with false, so this holds whether or not a driver has
    // already begun to pursue during the 30 frames.
    EXPECT_EQ(sounds->sirenOn(), police->InPursuit);
  }
  chase.police[1]->InPursuit = true;
  Step(2);
  const auto* siren = chase.police[1]->GetComponent<game::CarSounds>();
  EXPECT_TRUE(siren->sirenOn());
  ASSERT_NE(siren->sirenSource(), nullptr);
  EXPECT_TRUE(siren->sirenSource()->isPlaying());
  chase.police[1]->InPursuit = false;
  Step(2);
  EXPECT_FALSE(siren->sirenSource()->isPlaying());
}

}  // namespace
}  // namespace city_tests
