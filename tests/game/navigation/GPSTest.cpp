/*
 * Exercises the waypoint GPS from its graph to the line it draws. Waypoints written as positions,
 * link indices and weights become nodes when the GPS starts, and a search over them leaves the
 * nodes of the path in rota and their positions in route. Turning the GPS on joins the car and the
 * destination to their nearest nodes; the frames after that refresh the route, search again as the
 * car moves and turn the GPS off on arrival. The points therefore have to be in place before the
 * first frame runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "game/navigation/GPS.h"
#include "game/navigation/PointEdit.h"
#include "game/navigation/RouteDrawer.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;
using game::GPS;
using game::Point;
using game::Ponto;

// Turns nodes into their indices, so an expected route can be written as plain numbers.
std::vector<int> Indices(const std::vector<Ponto*>& nodes) {
  std::vector<int> out;
  for (const Ponto* node : nodes)
    out.push_back(node->indice);
  return out;
}

class GPSTest : public testing_support::EngineTest {
 protected:
  // Builds a started GPS on an object that also carries a RouteDrawer. The points go in before the
  // step because the graph is made from them at start. Nothing destroys the object afterwards, so
  // tests that loop over cases have several GPS objects stepping side by side, and each case must
  // use its own reference.
  GPS& MakeGPS(std::vector<Point> points) {
    engine::GameObject& object = engine::GameObject::Create("GPS");
    object.AddComponent<game::RouteDrawer>();
    GPS& gps = object.AddComponent<GPS>();
    gps.points = std::move(points);
    Step();  // the graph is built when the GPS starts
    return gps;
  }
  static engine::GameObject& Place(const std::string& name, Vector3 position) {
    engine::GameObject& object = engine::GameObject::Create(name);
    object.transform().SetPosition(position);
    return object;
  }
  // Searches between two nodes given by index and returns whatever rota holds afterwards. A search
  // that finds no path leaves rota alone, so the result can be an earlier route. The indices
  // aren't checked and must lie within pontos.
  static std::vector<int> Route(GPS& gps, int from, int to) {
    gps.FindRoute(gps.pontos[static_cast<std::size_t>(from)],
                  gps.pontos[static_cast<std::size_t>(to)]);
    return Indices(gps.rota);
  }
};

TEST_F(GPSTest, NearestWaypointTakesTheLowestIndexOnEqualDistances) {
  // Node 1 and node 2 are both 1 from the origin; node 0 is farther.
  GPS& gps = MakeGPS({{{}, {0, 3, 0}, 0}, {{}, {-1, 0, 0}, 0}, {{}, {1, 0, 0}, 0}});
  // Without height, node 0 would win here, since it stands straight above the origin. Its squared
  // distance is 9 against 1 for the other two, and the tie between those goes to the lower index.
  EXPECT_EQ(gps.FindNearestPoint({0, 0, 0}).indice, 1);
  EXPECT_EQ(gps.FindNearestPoint({0.6F, 0, 0}).indice, 2);
  // Height counts: the query is a 3D distance.
  EXPECT_EQ(gps.FindNearestPoint({0, 2, 0}).indice, 0);
}

TEST_F(GPSTest, EmptyGraphGivesAnUnlinkedNodeAtTheOrigin) {
  GPS& gps = MakeGPS({});
  const Ponto& node = gps.FindNearestPoint({10, 0, 10});
  // An index of -1 tells this node apart from real ones, so callers get a usable reference even
  // without a graph.
  EXPECT_EQ(node.indice, -1);
  EXPECT_TRUE(node.Destinos.empty());
  EXPECT_EQ(node.posicao, Vector3{});
}

// Costs are squared distances: 3 then 4 costs as much as a direct 5, a direct 6 costs 36.
TEST_F(GPSTest, LinkCostsAreSquaredDistances) {
  struct Case {
    const char* name;
    std::vector<Point> graph;
    int destination;
    int cost;
  };
  const std::vector<Case> cases = {
      {"3 then 4", {{{1}, {0, 0, 0}, 0}, {{2}, {3, 0, 0}, 0}, {{}, {3, 4, 0}, 0}}, 2, 25},
      {"direct 5", {{{1}, {0, 0, 0}, 0}, {{}, {3, 4, 0}, 0}}, 1, 25},
      {"direct 6", {{{1}, {0, 0, 0}, 0}, {{}, {0, 6, 0}, 0}}, 1, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GPS& gps = MakeGPS(c.graph);
    Route(gps, 0, c.destination);
    // The total is read from the destination node itself. Each link is squared on its own and then
    // added: 3 × 3 + 4 × 4 = 25, where plain lengths would give 7 against a direct 5.
    EXPECT_EQ(gps.pontos[static_cast<std::size_t>(c.destination)].gCost, c.cost);
  }
}

// Start 0 reaches the destination 3 through 1 or 2 at the same cost (both 5 from the start and
// from the destination); which one the route takes shows which open node went first.
TEST_F(GPSTest, EqualCostsExpandTheEarliestOpenNodeFirst) {
  struct Case {
    const char* name;
    std::vector<int> startLinks;
    int weightOf1;
    std::vector<int> route;
  };
  const std::vector<Case> cases = {
      {"1 listed first", {1, 2}, 0, {0, 1, 3}},
      {"2 listed first", {2, 1}, 0, {0, 2, 3}},
      // The weight only delays node 1, so node 2 goes first whatever the order.
      {"1 first but weighted", {1, 2}, 1, {0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each middle node costs 9 + 16 = 25 to reach and has 25 left to go, so both open at 50; a
    // weight of 1 lifts node 1 to 51. Whichever goes first gives node 3 its cost of 50, and the
    // other's equal offer can't replace it, so the route names the first one.
    GPS& gps = MakeGPS({{c.startLinks, {0, 0, 0}, 0},
                        {{3}, {3, 0, 4}, c.weightOf1},
                        {{3}, {3, 0, -4}, 0},
                        {{}, {6, 0, 0}, 0}});
    EXPECT_EQ(Route(gps, 0, 3), c.route);
  }
}

TEST_F(GPSTest, EqualCostDoesNotReplaceAKnownPath) {
  // 0 links straight to 2 (5 units, 25) and through 1 (3 then 4, also 25).
  for (const std::vector<int>& links : {std::vector<int>{2, 1}, std::vector<int>{1, 2}}) {
    // The order {1, 2} is the harder case. Nodes 1 and 2 both open at a total of 25, node 1 goes
    // first, and its offer of 9 + 16 = 25 meets the 25 node 2 already has. Only a strictly lower
    // cost may change the path.
    GPS& gps = MakeGPS({{links, {0, 0, 0}, 0}, {{2}, {3, 0, 0}, 0}, {{}, {3, 4, 0}, 0}});
    EXPECT_EQ(Route(gps, 0, 2), (std::vector<int>{0, 2}));
  }
}

TEST_F(GPSTest, WeightCountsInFCostButIsNotPassedOn) {
  GPS& gps = MakeGPS({{{1}, {0, 0, 0}, 0}, {{2}, {1, 0, 0}, 1000}, {{}, {2, 0, 0}, 0}});
  EXPECT_EQ(Route(gps, 0, 2), (std::vector<int>{0, 1, 2}));
  const Ponto& middle = gps.pontos[1];
  EXPECT_EQ(middle.gCost, 1);
  // Here that is 1 + 1 + 1000 = 1002. Node 2 still costs only 1 + 1 = 2, because the weight
  // affects when a node is expanded and not the cost handed to its neighbours.
  EXPECT_EQ(middle.fCost(), middle.gCost + middle.hCost + 1000);
  EXPECT_EQ(gps.pontos[2].gCost, 2);
}

TEST_F(GPSTest, LinksAreOneWay) {
  GPS& gps = MakeGPS({{{1}, {0, 0, 0}, 0}, {{}, {10, 0, 0}, 0}});
  EXPECT_EQ(Route(gps, 0, 1), (std::vector<int>{0, 1}));
  const std::vector<Vector3> before = gps.route;
  // Back the other way there is no link: the last route stays.
  EXPECT_EQ(Route(gps, 1, 0), (std::vector<int>{0, 1}));
  EXPECT_EQ(gps.route, before);
}

TEST_F(GPSTest, TurningOnLogsTheExactLineAndReturnsTheDestination) {
  GPS& gps = MakeGPS({{{1}, {0, 0, 0}, 0}, {{}, {100, 0, 0}, 0}});
  engine::GameObject& car = Place("Car", {1, 0, 0});
  engine::GameObject& spawn = Place("Spawn 1", {99, 0, 0});
  log().Clear();
  const Vector3 target = gps.LigarGPS(car, spawn);
  // The return value is the destination object's own position, not that of its nearest waypoint at
  // 100. The route below holds waypoint positions only, so it starts at 0 and not at the car's 1.
  EXPECT_EQ(target, (Vector3{99, 0, 0}));
  const std::vector<std::string> lines = log().Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Ligar GPS: o>: Car | <d: Spawn 1");
  EXPECT_TRUE(gps.gpsAtivado);
  EXPECT_EQ(Indices(gps.rota), (std::vector<int>{0, 1}));
  EXPECT_EQ(gps.ultimoPonto, &gps.pontos[0]);
  EXPECT_EQ(gps.route, (std::vector<Vector3>{{0, 0, 0}, {100, 0, 0}}));
}

TEST_F(GPSTest, StaysOffWithoutARouteOrWithAMissingObject) {
  GPS& gps = MakeGPS({{{}, {0, 0, 0}, 0}, {{}, {100, 0, 0}, 0}});
  engine::GameObject& car = Place("Car", {0, 0, 0});
  engine::GameObject& spawn = Place("Spawn 1", {100, 0, 0});
  // Neither node has a link, so no path exists, yet the destination's position is still returned.
  // Only a missing object gives the zero vector.
  EXPECT_EQ(gps.LigarGPS(car, spawn), (Vector3{100, 0, 0}));
  EXPECT_FALSE(gps.gpsAtivado);
  EXPECT_TRUE(gps.rota.empty());
  EXPECT_EQ(gps.LigarGPS(car, nullptr), Vector3{});
  EXPECT_TRUE(log().Contains("Ligar GPS: o>: Car | <d: "));
  EXPECT_FALSE(gps.gpsAtivado);
}

TEST_F(GPSTest, OneNodeRouteTurnsOnAndShowsOnTheNextRefresh) {
  GPS& gps = MakeGPS({{{1}, {0, 0, 0}, 0}, {{}, {500, 0, 0}, 0}});
  gps.route = {{7, 7, 7}};
  // Car and destination share node 0 as their nearest waypoint, which makes a route of one node.
  // They are 30 apart, outside the arrival radius of 20, so the GPS isn't turned off by the next
  // frame.
  engine::GameObject& car = Place("Car", {-15, 0, 0});
  engine::GameObject& spawn = Place("Spawn 1", {15, 0, 0});
  gps.LigarGPS(car, spawn);
  EXPECT_TRUE(gps.gpsAtivado);
  EXPECT_EQ(Indices(gps.rota), (std::vector<int>{0}));
  // Turning on leaves the old positions in place for a one-node route; the marker value (7, 7, 7)
  // shows that only the following frame replaces them.
  EXPECT_EQ(gps.route, (std::vector<Vector3>{{7, 7, 7}}));
  Step();
  EXPECT_EQ(gps.route, (std::vector<Vector3>{{0, 0, 0}}));
  EXPECT_TRUE(gps.gpsAtivado);
}

TEST_F(GPSTest, TracksTheCarAndSearchesAgainWhenItsNearestWaypointChanges) {
  GPS& gps = MakeGPS(
      {{{1}, {0, 0, 0}, 0}, {{2}, {100, 0, 0}, 0}, {{3}, {200, 0, 0}, 0}, {{}, {300, 0, 0}, 0}});
  engine::GameObject& car = Place("Car", {0, 0, 0});
  engine::GameObject& spawn = Place("Spawn 1", {300, 0, 0});
  gps.LigarGPS(car, spawn);
  ASSERT_EQ(Indices(gps.rota), (std::vector<int>{0, 1, 2, 3}));
  car.transform().SetPosition({105, 0, 0});
  // Long enough for the re-route check to come round. At 105 the car is 5 from node 1 and 95 from
  // node 2, so the new route starts at node 1.
  StepSeconds(0.2);
  EXPECT_EQ(Indices(gps.rota), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(gps.route.front(), (Vector3{100, 0, 0}));
  // Nearest the waypoint it was turned on at, the car keeps the current route.
  car.transform().SetPosition({2, 0, 0});
  StepSeconds(0.2);
  EXPECT_EQ(Indices(gps.rota), (std::vector<int>{1, 2, 3}));
}

TEST_F(GPSTest, TurnsOffStrictlyInsideTheArrivalRadius) {
  struct Case {
    float gap;
    bool stillOn;
  };
  for (const Case c : {Case{20.0F, true}, Case{19.99F, false}, Case{25.0F, true}}) {
    SCOPED_TRACE(c.gap);
    GPS& gps = MakeGPS({{{1}, {0, 0, 0}, 0}, {{}, {100, 0, 0}, 0}});
    engine::GameObject& car = Place("Car", {0, 0, 0});
    engine::GameObject& spawn = Place("Spawn 1", {100, 0, 0});
    gps.LigarGPS(car, spawn);
    ASSERT_TRUE(gps.gpsAtivado);
    // The car is moved only after turning on, so the route starts at node 0 in each case. A gap of
    // exactly 20 keeps the GPS on and 19.99 turns it off; the drawn line has to follow the same
    // state.
    car.transform().SetPosition({100.0F - c.gap, 0, 0});
    Step();
    EXPECT_EQ(gps.gpsAtivado, c.stillOn);
    const engine::LineRenderer* line = gps.routeDrawer->line.Get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->IsEnabled(), c.stillOn);
  }
}

TEST_F(GPSTest, TurnsOffWhenTheDestinationIsDestroyed) {
  GPS& gps = MakeGPS({{{1}, {0, 0, 0}, 0}, {{}, {100, 0, 0}, 0}});
  engine::GameObject& car = Place("Car", {0, 0, 0});
  engine::GameObject& spawn = Place("Spawn 1", {100, 0, 0});
  gps.LigarGPS(car, spawn);
  engine::Destroy(spawn);
  // Over a re-route check and a refresh frame.
  StepSeconds(0.25);
  EXPECT_FALSE(gps.gpsAtivado);
  EXPECT_FALSE(log().Contains(engine::LogLevel::kException, ""));
}

TEST_F(GPSTest, GraphWithALinkOutsideTheArrayIsRefused) {
  // With three nodes the valid indices are 0 to 2, so 3 is just past the end and -1 just before
  // the start. One bad link refuses the whole graph, leaving no nodes at all.
  for (const int bad : {3, -1, 1000000}) {
    SCOPED_TRACE(bad);
    // Otherwise the error logged for the previous value would satisfy the check for this one.
    log().Clear();
    GPS& gps = MakeGPS({{{1}, {0, 0, 0}, 0}, {{bad}, {100, 0, 0}, 0}, {{}, {200, 0, 0}, 0}});
    EXPECT_TRUE(gps.graphRejected());
    EXPECT_TRUE(gps.pontos.empty());
    EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "waypoint 1 links to waypoint"));
    engine::GameObject& car = Place("Car", {0, 0, 0});
    engine::GameObject& spawn = Place("Spawn 1", {200, 0, 0});
    EXPECT_EQ(gps.LigarGPS(car, spawn), (Vector3{200, 0, 0}));
    EXPECT_FALSE(gps.gpsAtivado);
    Step();
  }
}

TEST_F(GPSTest, LoadGPSDataStoresTheChildMarkers) {
  engine::GameObject& object = engine::GameObject::Create("GPS");
  std::vector<game::PointEdit*> markers;
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& child =
        engine::GameObject::Create("P" + std::to_string(i), &object.transform());
    game::PointEdit& marker = child.AddComponent<game::PointEdit>();
    marker.index = i;
    marker.position = {static_cast<float>(i) * 10.0F, 1.0F, 0.0F};
    marker.weight = i * 2;
    markers.push_back(&marker);
  }
  // Neighbours are set once all markers exist, as they point at each other. Loading turns the
  // pointers into indices and keeps their order, so {2, 1} isn't sorted.
  markers[0]->neighbours = {markers[2], markers[1]};
  markers[2]->neighbours = {markers[0]};
  GPS& gps = object.AddComponent<GPS>();
  gps.LoadGPSData();
  ASSERT_EQ(gps.points.size(), 3U);
  EXPECT_EQ(gps.points[0].neighbours, (std::vector<int>{2, 1}));
  EXPECT_TRUE(gps.points[1].neighbours.empty());
  EXPECT_EQ(gps.points[2].neighbours, (std::vector<int>{0}));
  EXPECT_EQ(gps.points[1].position, (Vector3{10, 1, 0}));
  EXPECT_EQ(gps.points[2].weight, 4);
}

TEST_F(GPSTest, RouteDrawerMakesAFlatLineOnTheRouteLayer) {
  engine::GameObject& object = engine::GameObject::Create("GPS");
  game::RouteDrawer& drawer = object.AddComponent<game::RouteDrawer>();
  // The line object is made at start, so the reference is empty until a frame has run.
  EXPECT_FALSE(drawer.line);
  Step();
  engine::LineRenderer* line = drawer.line.Get();
  ASSERT_NE(line, nullptr);
  engine::GameObject& holder = line->gameObject();
  EXPECT_EQ(holder.name, "LineRenderer");
  EXPECT_EQ(holder.layer(), 8);
  // The line faces along its holder's z axis, and a quarter turn about x makes that axis vertical,
  // so the ribbon lies flat on the ground.
  const Vector3 euler = holder.transform().eulerAngles();
  EXPECT_NEAR(euler.x, 90.0F, 1e-3F);
  EXPECT_FLOAT_EQ(line->WidthAt(0.0F), 2.0F);
  EXPECT_FLOAT_EQ(line->WidthAt(1.0F), 2.0F);
  EXPECT_EQ(line->numCornerVertices, 4);
  EXPECT_EQ(line->numCapVertices, 4);
  EXPECT_EQ(line->alignment, engine::LineAlignment::kTransformZ);
  EXPECT_EQ(line->shadowCastingMode, engine::ShadowCastingMode::kOff);
  EXPECT_FALSE(line->receiveShadows);
  drawer.DesenharRota({{0, 0, 0}, {5, 0, 0}, {5, 0, 5}});
  EXPECT_EQ(line->positionCount(), 3);
  drawer.DesativarLinhas();
  EXPECT_FALSE(line->IsEnabled());
  drawer.AtivarLinhas();
  EXPECT_TRUE(line->IsEnabled());
}

}  // namespace
