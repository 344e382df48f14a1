#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/math/Vector3.h"
#include "game/navigation/GPS.h"
#include "tests/game/navigation/LiteralRoute.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;
using game::GPS;
using game::Point;

std::vector<int> Indices(const std::vector<game::Ponto*>& nodes) {
  std::vector<int> out;
  for (const game::Ponto* node : nodes)
    out.push_back(node->indice);
  return out;
}

class RouteAgreementTest : public testing_support::EngineTest {
 protected:
  GPS& MakeGPS(const std::vector<Point>& points) {
    GPS& gps = engine::GameObject::Create("GPS").AddComponent<GPS>();
    gps.points = points;
    Step();  // the graph is built when the GPS starts
    return gps;
  }
};

// Random graphs, mostly on a small integer lattice so that equal distances and equal costs are
// common, with one-way links (self links and repeats included), weights and pairs that cannot
// reach each other. Both forms run the same sequence of searches, so keeping the last route
// when there is no path is compared too.
TEST_F(RouteAgreementTest, FastSearchGivesTheListSearchsRouteOnRandomGraphs) {
  int reached = 0;
  int unreachable = 0;
  int longRoutes = 0;
  for (unsigned seed = 0; seed < 1200; ++seed) {
    std::mt19937 rng(seed);
    const auto pick = [&rng](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const int count = pick(1, seed % 10 == 0 ? 250 : 40);
    const bool lattice = seed % 4 != 0;
    const int spread = lattice ? pick(2, 12) : 2000;
    const int maxLinks = pick(0, 4);
    const bool weighted = seed % 3 == 0;
    std::vector<Point> points(static_cast<std::size_t>(count));
    for (Point& point : points) {
      if (lattice) {
        point.position = {static_cast<float>(pick(-spread, spread)), static_cast<float>(pick(0, 1)),
                          static_cast<float>(pick(-spread, spread))};
      } else {
        std::uniform_real_distribution<float> coord(-1000.0F, 1000.0F);
        point.position = {coord(rng), coord(rng) * 0.01F, coord(rng)};
      }
      point.weight = weighted ? pick(0, 3) * pick(0, 40) : 0;
      const int links = pick(0, maxLinks);
      for (int j = 0; j < links; ++j)
        point.neighbours.push_back(pick(0, count - 1));
    }
    GPS& fast = MakeGPS(points);
    GPS& plain = MakeGPS(points);
    testing_support::LiteralRoute literal(plain);
    for (int query = 0; query < 8; ++query) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " query " << query);
      const auto somewhere = [&]() {
        if (lattice) {
          return Vector3{static_cast<float>(pick(-spread - 2, spread + 2)), 0.5F * pick(0, 2),
                         static_cast<float>(pick(-spread - 2, spread + 2))};
        }
        std::uniform_real_distribution<float> coord(-1100.0F, 1100.0F);
        return Vector3{coord(rng), 0.0F, coord(rng)};
      };
      const Vector3 from = somewhere();
      const Vector3 to = somewhere();
      const int start = literal.Nearest(from);
      const int end = literal.Nearest(to);
      ASSERT_EQ(fast.FindNearestPoint(from).indice, start);
      ASSERT_EQ(fast.FindNearestPoint(to).indice, end);
      const std::vector<int> before = Indices(plain.rota);
      fast.FindRoute(fast.FindNearestPoint(from), fast.FindNearestPoint(to));
      literal.FindRoute(plain.pontos[static_cast<std::size_t>(start)],
                        plain.pontos[static_cast<std::size_t>(end)]);
      ASSERT_EQ(Indices(fast.rota), Indices(plain.rota));
      ASSERT_EQ(fast.route, plain.route);
      const bool found = !plain.rota.empty() && plain.rota.front()->indice == start &&
                         plain.rota.back()->indice == end &&
                         (start != end || plain.rota.size() == 1);
      if (found) {
        ++reached;
        if (plain.rota.size() >= 4) ++longRoutes;
      } else {
        ++unreachable;
        ASSERT_EQ(Indices(plain.rota), before);
      }
    }
  }
  // The generator must really give both kinds of pair and routes of some length.
  EXPECT_GT(reached, 1000);
  EXPECT_GT(unreachable, 1000);
  EXPECT_GT(longRoutes, 300);
}

// A 2 km city of 4,900 waypoints: jittered crossings, one-way and closed streets, weighted
// crossings; routes between random places agree with the list form, as does a car driving
// along and asking again from every waypoint it passes.
TEST_F(RouteAgreementTest, CityScaleRoutesAgree) {
  constexpr int kSide = 70;
  constexpr float kBlock = 28.0F;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> jitter(-4.0F, 4.0F);
  std::uniform_int_distribution<int> roll(0, 99);
  std::vector<Point> points(static_cast<std::size_t>(kSide * kSide));
  for (int z = 0; z < kSide; ++z) {
    for (int x = 0; x < kSide; ++x) {
      const int i = z * kSide + x;
      Point& point = points[static_cast<std::size_t>(i)];
      point.position = {static_cast<float>(x) * kBlock + jitter(rng), 0.0F,
                        static_cast<float>(z) * kBlock + jitter(rng)};
      point.weight = roll(rng) < 10 ? roll(rng) * 30 : 0;
      const auto open = [&](int target) {
        if (roll(rng) >= 8) point.neighbours.push_back(target);  // a few streets are closed
      };
      if (x + 1 < kSide) open(i + 1);
      if (x > 0 && z % 4 != 1) open(i - 1);  // every fourth street runs one way
      if (z + 1 < kSide) open(i + kSide);
      if (z > 0 && x % 6 != 2) open(i - kSide);
    }
  }
  GPS& fast = MakeGPS(points);
  GPS& plain = MakeGPS(points);
  testing_support::LiteralRoute literal(plain);
  std::uniform_real_distribution<float> place(-30.0F, kSide * kBlock + 30.0F);
  const auto compare = [&](Vector3 from, Vector3 to) {
    const int start = literal.Nearest(from);
    const int end = literal.Nearest(to);
    ASSERT_EQ(fast.FindNearestPoint(from).indice, start);
    fast.FindRoute(fast.FindNearestPoint(from), fast.FindNearestPoint(to));
    literal.FindRoute(plain.pontos[static_cast<std::size_t>(start)],
                      plain.pontos[static_cast<std::size_t>(end)]);
    ASSERT_EQ(Indices(fast.rota), Indices(plain.rota));
    ASSERT_EQ(fast.route, plain.route);
  };
  for (int trip = 0; trip < 8; ++trip) {
    SCOPED_TRACE(trip);
    compare({place(rng), 0.0F, place(rng)}, {place(rng), 0.0F, place(rng)});
  }
  const Vector3 to{kSide * kBlock, 0.0F, kSide * kBlock};
  compare({0, 0, 0}, to);
  const std::vector<game::Ponto*> drive = plain.rota;
  ASSERT_GT(drive.size(), 100U);
  for (std::size_t k = 0; k < drive.size(); k += 12) {
    SCOPED_TRACE(k);
    compare(drive[k]->posicao + Vector3{1.5F, 0.0F, -1.0F}, to);
  }
}

// The grid answers the nearest-waypoint query like the full scan at city scale: clusters,
// duplicates, a line of waypoints, far and non-finite positions, queries outside the city.
TEST_F(RouteAgreementTest, NearestWaypointAgreesWithTheFullScanAtCityScale) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> city(-1000.0F, 1000.0F);
  std::uniform_real_distribution<float> jitter(-3.0F, 3.0F);
  std::vector<Point> points;
  for (int i = 0; i < 4000; ++i) {
    Point point;
    point.position = {city(rng), jitter(rng), city(rng)};
    points.push_back(point);
  }
  for (int i = 0; i < 1500; ++i) {  // a dense block and exact duplicates
    Point point;
    point.position = {std::round(jitter(rng)) + 200.0F, 0.0F, std::round(jitter(rng))};
    points.push_back(point);
  }
  for (int i = 0; i < 300; ++i) {  // a straight road
    Point point;
    point.position = {-900.0F + static_cast<float>(i) * 6.0F, 0.0F, 950.0F};
    points.push_back(point);
  }
  Point far;
  far.position = {1e7F, 0.0F, -1e7F};
  points.push_back(far);
  Point broken;
  broken.position = {std::numeric_limits<float>::quiet_NaN(), 0.0F, 0.0F};
  points.push_back(broken);
  broken.position = {0.0F, std::numeric_limits<float>::infinity(), 0.0F};
  points.push_back(broken);
  GPS& gps = MakeGPS(points);
  testing_support::LiteralRoute literal(gps);
  std::uniform_real_distribution<float> wide(-3000.0F, 3000.0F);
  for (int query = 0; query < 3000; ++query) {
    Vector3 at{};
    switch (query % 4) {
      case 0:
        at = {city(rng), 0.0F, city(rng)};
        break;
      case 1:
        at = {wide(rng), wide(rng), wide(rng)};
        break;
      case 2:
        at = {std::round(jitter(rng)) + 200.0F, 0.5F, std::round(jitter(rng)) + 0.5F};
        break;
      default:
        at = {std::round(city(rng)), 0.0F, 950.0F};
        break;
    }
    SCOPED_TRACE(testing::Message()
                 << "query " << query << " at " << at.x << "," << at.y << "," << at.z);
    ASSERT_EQ(gps.FindNearestPoint(at).indice, literal.Nearest(at));
  }
  EXPECT_EQ(gps.FindNearestPoint({9e6F, 0.0F, -9e6F}).indice, literal.Nearest({9e6F, 0, -9e6F}));
  EXPECT_EQ(gps.FindNearestPoint({std::numeric_limits<float>::quiet_NaN(), 0, 0}).indice, -1);
}

}  // namespace
