#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/navigation/Point.h"

namespace tools {

// A waypoint graph file that cannot be used (not JSON, wrong shape, a link outside the array).
class GraphError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// corvantel-route: finds the GPS route between two positions on a waypoint graph file, the
// way the game's GPS does, for level designers checking their road network.
class RouteTool {
 public:
  // Exit codes: 0 done (a route or "no route"), 1 a bad command line, 2 a malformed graph.
  static int Run(const std::vector<std::string>& args);
  // Reads {"points": [{"position": [x, y, z], "weight": w, "neighbours": [i, ...]}, ...]};
  // "weight" and "neighbours" may be left out. Throws GraphError with the reason.
  static std::vector<game::Point> ReadGraph(std::string_view text);
};

}  // namespace tools
