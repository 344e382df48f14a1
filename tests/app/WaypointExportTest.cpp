/*
 * Runs the game and the route tool as separate processes and checks their output against a city
 * generated inside the test. The exported points are compared first, index by index, because the
 * node numbers printed by the route tool are then used as indexes into the test's own waypoints. A
 * second test covers an export that can't be written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/city/CityLayout.h"
#include "content/scenes/CityScene.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

// No spaces between the numbers, so the result passes through the shell as one argument. The
// stream keeps six significant digits: 1234.5678 becomes 1234.57, which is ample for the 25-unit
// tolerance used below.
std::string Coordinates(engine::Vector3 p) {
  std::ostringstream out;
  out << p.x << ',' << p.y << ',' << p.z;
  return out.str();
}

// The level designers' check: the game exports its city's lanes, corvantel-route finds a way
// over them between two spawn points, and every step of it is a lane link of the city.
TEST(WaypointExport, TheRouteToolFindsARouteOverTheExportedCity) {
  const testing_support::TempDir dir;
  // The space in the name makes the quotes around the path necessary in both commands.
  const std::string file = dir.str() + "/city waypoints.json";
  const testing_support::RunResult exported = testing_support::RunCommand(
      "'" CORVANTEL_BINARY "' --headless --export-waypoints '" + file + "'");
  ASSERT_EQ(exported.exitCode, 0) << exported.output;

  const content::CityLayout city = content::CityLayout::Generate(content::kCitySeed);
  EXPECT_NE(exported.output.find(std::to_string(city.waypoints.size()) + " waypoints"),
            std::string::npos)
      << exported.output;
  std::ifstream in(file);
  const nlohmann::json graph = nlohmann::json::parse(in);
  ASSERT_EQ(graph.at("points").size(), city.waypoints.size());
  ASSERT_GE(city.waypoints.size(), 2000U);
  for (std::size_t i = 0; i < city.waypoints.size(); ++i) {
    const nlohmann::json& p = graph["points"][i];
    const content::CityWaypoint& w = city.waypoints[i];
    // Compared without tolerance, so the export must write enough digits for each float to be read
    // back exactly.
    ASSERT_EQ(p.at("position").get<std::vector<float>>(),
              (std::vector<float>{w.position.x, w.position.y, w.position.z}))
        << i;
    ASSERT_EQ(p.at("weight").get<int>(), w.weight) << i;
    ASSERT_EQ(p.at("neighbours").get<std::vector<int>>(), w.neighbours) << i;
  }

  const engine::Vector3 from = city.spawnPoints.at(0).position;
  const engine::Vector3 to = city.spawnPoints.at(1).position;
  const testing_support::RunResult route =
      testing_support::RunCommand("'" CORVANTEL_ROUTE_FOR_EXPORT "' '" + file + "' --from " +
                                      Coordinates(from) + " --to " + Coordinates(to),
                                  false);
  ASSERT_EQ(route.exitCode, 0) << route.output;
  // Only the first output line holds the nodes; reading stops at the first word that is not an
  // integer.
  std::istringstream line(route.output.substr(0, route.output.find('\n')));
  const std::vector<int> nodes{std::istream_iterator<int>(line), std::istream_iterator<int>()};
  ASSERT_GE(nodes.size(), 2U) << route.output;
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    const std::vector<int>& links =
        city.waypoints.at(static_cast<std::size_t>(nodes[i - 1])).neighbours;
    // Links are one-way, so only the direction of travel counts: a route 5 7 9 needs 7 among the
    // neighbours of 5, and 9 among those of 7.
    EXPECT_NE(std::find(links.begin(), links.end(), nodes[i]), links.end())
        << nodes[i - 1] << " -> " << nodes[i] << " is no lane link";
  }
  EXPECT_LT(engine::Vector3::Distance(
                city.waypoints.at(static_cast<std::size_t>(nodes.front())).position, from),
            25.0F);
  EXPECT_LT(engine::Vector3::Distance(
                city.waypoints.at(static_cast<std::size_t>(nodes.back())).position, to),
            25.0F);
}

TEST(WaypointExport, AnUnwritableFileFailsWithAMessage) {
  const testing_support::TempDir dir;
  // The temporary directory is new and has no "missing/dir", so the file can't be opened.
  const testing_support::RunResult r =
      testing_support::RunCommand("'" CORVANTEL_BINARY "' --headless --export-waypoints '" +
                                  dir.str() + "/missing/dir/g.json'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
}

}  // namespace
