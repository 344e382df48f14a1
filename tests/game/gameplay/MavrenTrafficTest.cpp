/*
 * Builds a small waypoint graph by hand and checks which choices GetNext makes from it. Because
 * the choice is random, Answers repeats the call and compares the whole set of results. The
 * answers are counted from 0 over the links that remain, so they are not node numbers.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/gameplay/MavrenTraffic.h"
#include "game/navigation/GPS.h"
#include "tests/support/EngineFixture.h"

namespace {

class MavrenTrafficTest : public testing_support::EngineTest {
 protected:
  // `count` waypoints on a line; node 0 links to `links`.
  game::MavrenTraffic& MakeTraffic(int count, std::vector<int> links) {
    auto& gps = engine::GameObject::Create("GPS").AddComponent<game::GPS>();
    gps.points.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      gps.points[static_cast<std::size_t>(i)].position = {static_cast<float>(i) * 10.0F, 0, 0};
    // Only node 0 gets links, so tests ask for the next step from there; the graph needs at least
    // one node.
    gps.points[0].neighbours = std::move(links);
    Step();
    auto& traffic = engine::GameObject::Create("Traffic").AddComponent<game::MavrenTraffic>();
    traffic.gps = gps;
    return traffic;
  }
  // Every answer GetNext gives over many tries.
  static std::set<int> Answers(const game::MavrenTraffic& traffic, int current, int last) {
    std::set<int> seen;
    // With at most four possible answers, 400 tries make it practically certain that a fair draw
    // shows each of them.
    for (int i = 0; i < 400; ++i)
      seen.insert(traffic.GetNext(current, last));
    return seen;
  }
};

TEST_F(MavrenTrafficTest, NextNeverOffersNode122OrTheWayBack) {
  struct Case {
    const char* name;
    std::vector<int> links;
    int last;
    std::set<int> answers;
  };
  // With {5, 122, 7, 9} and last 7, the links 5 and 9 remain, which gives the answers 0 and 1. A
  // last of −1 matches no link, and when nothing remains the answer is still 0.
  const std::vector<Case> cases = {
      {"all four", {5, 6, 7, 9}, -1, {0, 1, 2, 3}},
      {"without 122", {5, 122, 7, 9}, -1, {0, 1, 2}},
      {"without 122 and the way back", {5, 122, 7, 9}, 7, {0, 1}},
      {"nothing left", {122, 4}, 4, {0}},
      {"no links", {}, 3, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 130 nodes, so that index 122 exists.
    const game::MavrenTraffic& traffic = MakeTraffic(130, c.links);
    EXPECT_EQ(Answers(traffic, 0, c.last), c.answers);
  }
}

TEST_F(MavrenTrafficTest, PointsAreTheGraphNodes) {
  const game::MavrenTraffic& traffic = MakeTraffic(130, {1});
  EXPECT_EQ(traffic.points().size(), 130U);
  EXPECT_EQ(traffic.GetCurrent(12), (engine::Vector3{120, 0, 0}));
  // The valid indices end at 129, so 130 is the first one past the end.
  EXPECT_THROW(traffic.GetCurrent(130), std::out_of_range);
}

TEST_F(MavrenTrafficTest, SmallGraphWithoutNode122Throws) {
  // Neither link is 122, yet the call throws: GetNext needs that node to exist whatever the links
  // are.
  const game::MavrenTraffic& traffic = MakeTraffic(50, {1, 2});
  EXPECT_THROW(traffic.GetNext(0, 1), std::out_of_range);
}

}  // namespace
