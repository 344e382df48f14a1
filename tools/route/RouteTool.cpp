/*
 * Turns command line arguments into a printed waypoint route. Run checks the arguments first,
 * using ParsePosition for the coordinates, so a bad command line ends before the graph file is
 * opened. The graph is then read whole, both positions are snapped to their nearest waypoints, and
 * the indexes found by the search go to stdout. Error messages go to stderr, which keeps stdout
 * usable by scripts.
 */
#include "tools/route/RouteTool.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/Vector3.h"
#include "tools/route/FlatGraph.h"

namespace tools {
namespace {

constexpr const char* kUsage =
    "usage: corvantel-route GRAPH.json --from X,Y,Z --to X,Y,Z [--time]\n"
    "\n"
    "Finds the GPS route from the waypoint nearest --from to the waypoint nearest --to and\n"
    "prints the waypoint indexes, start first, or \"no route\". GRAPH.json holds\n"
    "{\"points\": [{\"position\": [x, y, z], \"weight\": w, \"neighbours\": [i, ...]}, ...]}.\n"
    "  --time   also print how long the search took\n"
    "Exit status: 0 done, 1 bad command line, 2 malformed graph.\n";

// Accepts exactly three comma-separated finite numbers: "1,-2.5,+3" gives (1, -2.5, 3), while
// "1,2", "1, 2,3" and "1,2,3x" give nullopt.
std::optional<engine::Vector3> ParsePosition(std::string_view text) {
  float values[3] = {0.0F, 0.0F, 0.0F};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
    // from_chars rejects a leading plus sign, so it is skipped here.
    if (at != end && *at == '+') ++at;
    const auto [next, error] = std::from_chars(at, end, values[i]);
    // from_chars also parses "inf" and "nan", which would make distance comparisons meaningless.
    if (error != std::errc() || !std::isfinite(values[i])) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  return engine::Vector3{values[0], values[1], values[2]};
}

}  // namespace

int RouteTool::Run(const std::vector<std::string>& args) {
  std::optional<std::string> graphPath;
  std::optional<engine::Vector3> from;
  std::optional<engine::Vector3> to;
  bool timed = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--time") {
      timed = true;
    } else if (arg == "--from" || arg == "--to") {
      if (i + 1 == args.size()) {
        std::fprintf(stderr, "corvantel-route: %s needs X,Y,Z\n%s", arg.c_str(), kUsage);
        return 1;
      }
      // Taking the value here keeps a negative coordinate such as "-5,0,2" from reaching the
      // unknown option check below. `arg` still refers to the option, so the message can show
      // both.
      const std::optional<engine::Vector3> position = ParsePosition(args[++i]);
      if (!position) {
        std::fprintf(stderr, "corvantel-route: %s %s: expected three numbers X,Y,Z\n", arg.c_str(),
                     args[i].c_str());
        return 1;
      }
      (arg == "--from" ? from : to) = position;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "corvantel-route: unknown option %s\n%s", arg.c_str(), kUsage);
      return 1;
    } else if (graphPath) {
      std::fprintf(stderr, "corvantel-route: one graph file only\n%s", kUsage);
      return 1;
    } else {
      graphPath = arg;
    }
  }
  // The optionals tell a missing position from a given 0,0,0. If --from or --to is repeated, the
  // last one wins.
  if (!graphPath || !from || !to) {
    std::fprintf(stderr, "corvantel-route: GRAPH.json, --from and --to are needed\n%s", kUsage);
    return 1;
  }

  FlatGraph graph;
  try {
    std::ifstream file(*graphPath, std::ios::binary);
    // Throwing GraphError gives an unopenable file the same message format and exit status 2 as a
    // malformed one.
    if (!file) throw GraphError("cannot be read");
    graph = FlatGraph::Read(file);
  } catch (const GraphError& error) {
    std::fprintf(stderr, "corvantel-route: %s: %s\n", graphPath->c_str(), error.what());
    return 2;
  }

  const int start = graph.Nearest(*from);
  const int destination = graph.Nearest(*to);
  // The clock covers the search alone, not loading or the nearest-waypoint lookups.
  const auto started = std::chrono::steady_clock::now();
  const std::vector<int> route = graph.Route(start, destination);
  const auto took = std::chrono::steady_clock::now() - started;
  // An unreachable destination is a valid answer, so the exit status stays 0.
  if (route.empty()) {
    std::puts("no route");
  } else {
    std::string line;
    for (const int node : route) {
      if (!line.empty()) line += ' ';
      line += std::to_string(node);
    }
    std::puts(line.c_str());
  }
  if (timed) {
    std::printf("search time: %.3f ms\n", std::chrono::duration<double, std::milli>(took).count());
  }
  return 0;
}

}  // namespace tools
