/*
 * Runs the built route binary on small JSON graphs and checks its exit code and printed text, so
 * the tool is tested from outside, as a user would call it. Most checks go through Run, which
 * writes the graph to the fixture's one file and then starts the command on it. The expectations
 * fix three outcomes: 0 for an answer, even "no route", 1 for a command line mistake and 2 for an
 * unusable graph. The last test generates a large graph and keeps its own copy of the links to
 * check the printed route against.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::RunResult;

class RouteTool : public ::testing::Test {
 protected:
  // Runs the built tool on `graph` (written to the test's own file) with `args`.
  RunResult Run(const std::string& graph, const std::string& args) const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it. Opening it truncates, so a second Run in one test replaces
    // the earlier graph.
    std::ofstream(path) << graph;
    return testing_support::RunCommand("'" CORVANTEL_ROUTE_BINARY "' '" + path + "' " + args);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  testing_support::TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in declaration
  // order.
  std::string path = dir.str() + "/graph.json";
};

// 0 -> 1 -> 2 one way along x, 0 -> 3 -> 2 round a detour; 2 -> 4 and nothing back.
const char* const kSmallGraph = R"({"points": [
  {"position": [0, 0, 0], "weight": 0, "neighbours": [1, 3]},
  {"position": [10, 0, 0], "weight": 0, "neighbours": [2]},
  {"position": [20, 0, 0], "weight": 0, "neighbours": [4]},
  {"position": [10, 0, 30], "weight": 0, "neighbours": [2]},
  {"position": [30, 0, 0]}
]})";

TEST_F(RouteTool, PrintsTheRouteStartFirstOrNoRoute) {
  // Neither end lies on a waypoint: (1,0,1) is about 1.4 from waypoint 0 and 9.1 from waypoint 1,
  // and (29,0,0) is 1 from waypoint 4. The way through 1 is 20 long up to waypoint 2, the detour
  // through 3 about 63.
  RunResult forward = Run(kSmallGraph, "--from 1,0,1 --to 29,0,0");
  EXPECT_EQ(forward.exitCode, 0) << forward.output;
  EXPECT_EQ(forward.output, "0 1 2 4\n");
  // Waypoint 4 has no "neighbours" key at all, which must load as no links. An unreachable goal is
  // an answer, not an error, hence exit code 0.
  RunResult back = Run(kSmallGraph, "--from 30,0,0 --to 0,0,0");
  EXPECT_EQ(back.exitCode, 0) << back.output;
  EXPECT_EQ(back.output, "no route\n");
  // Both ends are nearest to waypoint 3, so the route is that single waypoint.
  RunResult same = Run(kSmallGraph, "--from 10,0,28 --to 11,0,31");
  EXPECT_EQ(same.output, "3\n");
  // A heavy waypoint on the short way sends the route round the detour.
  RunResult weighted = Run(R"({"points": [{"position": [0,0,0], "neighbours": [1, 3]},
                         {"position": [10,0,0], "weight": 100000, "neighbours": [2]},
                         {"position": [20,0,0]},
                         {"position": [10,0,30], "neighbours": [2]}]})",
                           "--from 0,0,0 --to 20,0,0");
  // The detour is only about 43 longer, far less than the 100000 added by waypoint 1.
  EXPECT_EQ(weighted.output, "0 3 2\n");
}

TEST_F(RouteTool, TimeAddsASecondLine) {
  const RunResult result = Run(kSmallGraph, "--from 0,0,0 --to 30,0,0 --time");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::vector<std::string> lines = Lines(result.output);
  // Must be an ASSERT: lines[1] is read below and would be out of bounds with a single line.
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0], "0 1 2 4");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(search time: [0-9]+\.[0-9]{3} ms)")))
      << lines[1];
}

TEST_F(RouteTool, MalformedGraphsExitWithTwoAndSayWhy) {
  // Each graph is paired with a fragment of the message it must cause. The fragments name the
  // exact element: in the link case waypoint 0's link to 1 is valid, so waypoint 1 has to be
  // blamed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"points": [)", "not valid JSON"},
      {R"([1, 2])", "\"points\" array"},
      {R"({"points": [{"position": [0, 0]}]})", "points[0].position must be an array of 3"},
      {R"({"points": [{"position": [0, 0, "x"]}]})", "points[0].position[2] is not a number"},
      {R"({"points": [{"position": [0,0,0], "neighbours": [1]}, {"position": [1,0,0],
          "neighbours": [7]}]})",
       "waypoint 1 links to waypoint 7, outside the 2 waypoints"},
      {R"({"points": [{"position": [0,0,0], "neighbours": [-1]}]})",
       "waypoint 0 links to waypoint -1"},
      {R"({"points": [{"position": [0,0,0], "neighbours": [1.5]}]})",
       "points[0].neighbours[0] is not an integer"},
      {R"({"points": [{"position": [0,0,0], "weight": 9999999999}]})",
       "points[0].weight is out of range"},
  };
  for (const auto& [graph, message] : cases) {
    SCOPED_TRACE(graph);
    const RunResult result = Run(graph, "--from 0,0,0 --to 1,0,0");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
  }
  // Calls the command directly because Run would create the file that has to be absent.
  const RunResult missing = testing_support::RunCommand(
      "'" CORVANTEL_ROUTE_BINARY "' '" + dir.str() + "/none.json' --from 0,0,0 --to 1,0,0");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find("cannot be read"), std::string::npos);
}

TEST_F(RouteTool, CommandLineMistakesExitWithOneAndHelpShowsUsage) {
  const RunResult help = testing_support::RunCommand("'" CORVANTEL_ROUTE_BINARY "' --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: corvantel-route GRAPH.json --from X,Y,Z --to X,Y,Z"),
            std::string::npos);
  // The graph is valid here, so exit code 1 can only come from the arguments. "nan" is listed
  // because common number parsers accept it as a float.
  for (const char* args : {"--from 0,0 --to 1,0,0", "--from 0,0,0", "--from 0,0,0 --to a,b,c",
                           "--from 0,0,0 --to 1,0,0 --fast", "--from nan,0,0 --to 1,0,0"}) {
    SCOPED_TRACE(args);
    const RunResult result = Run(kSmallGraph, args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("corvantel-route:"), std::string::npos) << result.output;
  }
}

// A 2 km city of 150 x 150 waypoints 13.5 m apart, two-way streets with some one-way and a
// few closed: the printed route must be a chain of real links from the corner to the corner.
TEST_F(RouteTool, RouteAcrossACityFollowsItsLinks) {
  constexpr int kSide = 150;
  constexpr float kStep = 13.5F;
  std::vector<std::vector<int>> links(static_cast<std::size_t>(kSide) * kSide);
  std::ostringstream graph;
  graph << R"({"points": [)";
  for (int z = 0; z < kSide; ++z) {
    for (int x = 0; x < kSide; ++x) {
      const int i = z * kSide + x;
      std::vector<int>& out = links[static_cast<std::size_t>(i)];
      // Links go right, left, down, up. The left one is missing on rows 0, 3, 6 and so on, the
      // down one where (7x + z) divides by 11. Waypoint 0 is such a place (0 % 11 = 0), so any
      // route has to begin 0, 1.
      if (x + 1 < kSide) out.push_back(i + 1);
      if (x > 0 && z % 3 != 0) out.push_back(i - 1);  // every third street is one-way
      if (z + 1 < kSide && (x * 7 + z) % 11 != 0) out.push_back(i + kSide);
      if (z > 0) out.push_back(i - kSide);
      graph << (i == 0 ? "" : ",") << R"({"position": [)" << static_cast<float>(x) * kStep
            << ", 0, " << static_cast<float>(z) * kStep << R"(], "weight": )" << (i % 5)
            << R"(, "neighbours": [)";
      for (std::size_t k = 0; k < out.size(); ++k)
        graph << (k == 0 ? "" : ",") << out[k];
      graph << "]}";
    }
  }
  graph << "]}";
  // Both points lie outside the grid, which ends at 149 * 13.5 = 2011.5, so they must snap to the
  // first and last waypoints.
  const RunResult result = Run(graph.str(), "--from -5,0,-5 --to 2100,0,2100");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::istringstream in(result.output);
  std::vector<int> route;
  for (int index = 0; in >> index;)
    route.push_back(index);
  // Each link moves one cell along one axis, so crossing takes at least 149 + 149 links, or 299
  // waypoints. The ASSERT also keeps front() and back() off an empty route, which is what "no
  // route" would parse to.
  ASSERT_GE(route.size(), 2U * (kSide - 1) + 1);
  EXPECT_EQ(route.front(), 0);
  EXPECT_EQ(route.back(), kSide * kSide - 1);
  std::set<int> seen;
  for (std::size_t k = 0; k + 1 < route.size(); ++k) {
    const std::vector<int>& out = links[static_cast<std::size_t>(route[k])];
    EXPECT_NE(std::find(out.begin(), out.end(), route[k + 1]), out.end())
        << route[k] << " -> " << route[k + 1] << " is not a link";
    // Every link has a positive length, so a shortest route cannot pass a waypoint twice.
    EXPECT_TRUE(seen.insert(route[k]).second) << "waypoint " << route[k] << " twice";
  }
}

}  // namespace
