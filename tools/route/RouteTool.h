#pragma once

#include <string>
#include <vector>

namespace tools {

// corvantel-route: finds the GPS route between two positions on a waypoint graph file, the
// way the game's GPS does, for level designers checking their road network. The file is
// streamed into a FlatGraph, so a city of a million waypoints loads without a document tree.
class RouteTool {
 public:
  // Exit codes: 0 done (a route or "no route"), 1 a bad command line, 2 a malformed graph.
  static int Run(const std::vector<std::string>& args);
};

}  // namespace tools
