#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/navigation/GPS.h"
#include "game/navigation/Ponto.h"
#include "tests/support/EngineFixture.h"
#include "tools/route/FlatGraph.h"

namespace {

using engine::Vector3;

std::string GraphJson(const std::vector<game::Point>& points) {
  std::ostringstream out;
  out.precision(9);
  out << R"({"name": "test", "points": [)";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const game::Point& p = points[i];
    out << (i == 0 ? "" : ",") << R"({"extra": {"a": [1, {"b": null}]}, "position": [)"
        << p.position.x << ',' << p.position.y << ',' << p.position.z << R"(], "weight": )"
        << p.weight << R"(, "neighbours": [)";
    for (std::size_t k = 0; k < p.neighbours.size(); ++k)
      out << (k == 0 ? "" : ",") << p.neighbours[k];
    out << "]}";
  }
  out << "]}";
  return out.str();
}

using FlatGraphTest = testing_support::EngineTest;

// Random graphs, dense and sparse, with waypoints sharing places (equal distances and equal
// costs, so every tie break shows) and heavy weights: the flat graph must print exactly the
// route the game's GPS takes, and find none exactly where the GPS finds none.
TEST_F(FlatGraphTest, RoutesAreTheGpsRoutesOnRandomGraphs) {
  std::mt19937 random(20260615);
  int routesFound = 0;
  for (int round = 0; round < 120; ++round) {
    const int count = 2 + static_cast<int>(random() % 160);
    const int grid = 3 + static_cast<int>(random() % 12);  // small grids put waypoints together
    const int degree = 1 + static_cast<int>(random() % 4);
    std::vector<game::Point> points(static_cast<std::size_t>(count));
    for (game::Point& p : points) {
      p.position = {static_cast<float>(random() % grid) * 10.0F, 0.0F,
                    static_cast<float>(random() % grid) * 10.0F};
      p.weight = random() % 4 == 0 ? static_cast<int>(random() % 400) : 1;
      const int links = static_cast<int>(random() % static_cast<unsigned>(degree + 1));
      for (int k = 0; k < links; ++k)
        p.neighbours.push_back(static_cast<int>(random() % static_cast<unsigned>(count)));
    }
    tools::FlatGraph flat = tools::FlatGraph::Read(GraphJson(points));
    ASSERT_EQ(flat.size(), count);
    game::GPS& gps = engine::GameObject::Create("GPS").AddComponent<game::GPS>();
    gps.points = points;
    ASSERT_TRUE(gps.BuildGraph());
    for (int query = 0; query < 12; ++query) {
      const Vector3 from{static_cast<float>(random() % (grid * 10)), 0.0F,
                         static_cast<float>(random() % (grid * 10))};
      const Vector3 to{static_cast<float>(random() % (grid * 10)), 0.0F,
                       static_cast<float>(random() % (grid * 10))};
      gps.rota.clear();
      gps.FindRoute(gps.FindNearestPoint(from), gps.FindNearestPoint(to));
      std::vector<int> expected;
      for (const game::Ponto* node : gps.rota)
        expected.push_back(node->indice);
      const int start = flat.Nearest(from);
      ASSERT_EQ(start, gps.FindNearestPoint(from).indice);
      const std::vector<int> route = flat.Route(start, flat.Nearest(to));
      ASSERT_EQ(route, expected) << "round " << round << ", query " << query;
      if (route.size() > 2) ++routesFound;
    }
  }
  EXPECT_GT(routesFound, 200) << "the graphs must give real routes to compare";
}

// What a document reader accepts the stream reader accepts the same way.
TEST_F(FlatGraphTest, ReadsWhatADocumentReaderWouldKeep) {
  const tools::FlatGraph graph = tools::FlatGraph::Read(
      R"({"points": [{"position": [9, 9, 9]}], "meta": [[]],
          "points": [{"neighbours": [1], "position": [1, 2, 3], "position": [4, 5, 6]},
                     {"position": [7.5, 0, -1e3], "weight": 3, "neighbours": [0, 0]}]})");
  ASSERT_EQ(graph.size(), 2);
  EXPECT_EQ(graph.position(0), (Vector3{4, 5, 6})) << "the last of a repeated key counts";
  EXPECT_EQ(graph.position(1), (Vector3{7.5F, 0, -1000}));
  EXPECT_EQ(graph.Nearest({7, 0, -999}), 1);
  tools::FlatGraph route = graph;
  EXPECT_EQ(route.Route(1, 0), (std::vector<int>{1, 0}));
  EXPECT_EQ(route.Route(0, 0), (std::vector<int>{0}));
  EXPECT_EQ(tools::FlatGraph::Read(R"({"points": []})").Nearest({0, 0, 0}), -1);
  EXPECT_THROW(tools::FlatGraph::Read(R"({"points": [{"position": [0, 0, 0]}]} x)"),
               tools::GraphError);
}

}  // namespace
