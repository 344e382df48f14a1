/*
 * Answers one route query on a waypoint graph file from the command line. Run parses the
 * arguments, ReadGraph turns the JSON text into points, and a GPS component built inside a local
 * engine does the graph building and the search. Problems with the file's shape arrive as
 * GraphError, while a graph the GPS refuses is explained by the error lines that ErrorLines
 * collects from the log. The resulting waypoint indexes, or "no route", go to standard output and
 * error messages to standard error.
 */
#include "tools/route/RouteTool.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Record.h"
#include "game/navigation/GPS.h"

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

// Takes exactly three comma-separated numbers with no spaces, such as "1,+2.5,-3"; "1,2" and
// "1,2,3,4" both give an empty result.
std::optional<engine::Vector3> ParsePosition(std::string_view text) {
  float values[3] = {0.0F, 0.0F, 0.0F};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
    // from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (at != end && *at == '+') ++at;
    const auto [next, error] = std::from_chars(at, end, values[i]);
    // from_chars also reads "inf" and "nan", which are no use as positions.
    if (error != std::errc() || !std::isfinite(values[i])) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  return engine::Vector3{values[0], values[1], values[2]};
}

// The range is checked while the value is still a double, because converting one beyond the float
// range, such as 1e39, is undefined. `where` names the spot in the file, for instance
// points[3].position[1].
float ReadCoordinate(const engine::Json& value, const std::string& where) {
  if (!value.is_number()) throw GraphError(where + " is not a number");
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max())
    throw GraphError(where + " is out of range");
  return static_cast<float>(number);
}

// Only JSON integers pass, so 3.0 is refused.
int ReadInt(const engine::Json& value, const std::string& where) {
  if (!value.is_number_integer()) throw GraphError(where + " is not an integer");
  // Unsigned values are compared as unsigned: a huge one read as int64 could wrap to a negative
  // number and slip past the check. 3000000000 is above 2147483647 and is refused here.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      throw GraphError(where + " is out of range");
    return static_cast<int>(value.get<std::uint64_t>());
  }
  const std::int64_t number = value.get<std::int64_t>();
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
    throw GraphError(where + " is out of range");
  return static_cast<int>(number);
}

// The error lines the GPS logs while it builds the graph.
class ErrorLines final : public engine::LogSink {
 public:
  void Write(const engine::LogEntry& entry) override {
    if (entry.level == engine::LogLevel::kError) lines.push_back(entry.text);
  }
  // In the order logged; Run shows the last one when the graph is refused.
  std::vector<std::string> lines;
};

}  // namespace

// Checks the shape of the file and the range of its numbers. Whether a neighbour index names an
// existing point is not checked here.
std::vector<game::Point> RouteTool::ReadGraph(std::string_view text) {
  engine::Json json;
  try {
    // Parser errors are turned into GraphError, so the caller has a single type to catch.
    json = engine::Json::parse(text.begin(), text.end());
  } catch (const engine::Json::exception& error) {
    throw GraphError(std::string("not valid JSON: ") + error.what());
  }
  if (!json.is_object() || !json.contains("points") || !json["points"].is_array())
    throw GraphError("expected an object with a \"points\" array");
  std::vector<game::Point> points;
  const engine::Json& list = json["points"];
  points.reserve(list.size());
  // Points keep the order of the file, because neighbour links refer to them by their place in the
  // array.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "points[" + std::to_string(i) + "]";
    const engine::Json& entry = list[i];
    if (!entry.is_object()) throw GraphError(where + " is not an object");
    game::Point point;
    // The key test has to come first: `entry` is const, and [] on a const JSON object requires the
    // key to exist.
    if (!entry.contains("position") || !entry["position"].is_array() ||
        entry["position"].size() != 3)
      throw GraphError(where + ".position must be an array of 3 numbers");
    const engine::Json& position = entry["position"];
    point.position = {ReadCoordinate(position[0], where + ".position[0]"),
                      ReadCoordinate(position[1], where + ".position[1]"),
                      ReadCoordinate(position[2], where + ".position[2]")};
    // Without a weight the point keeps the one it was constructed with; without neighbours it adds
    // no links of its own.
    if (entry.contains("weight")) point.weight = ReadInt(entry["weight"], where + ".weight");
    if (entry.contains("neighbours")) {
      const engine::Json& neighbours = entry["neighbours"];
      if (!neighbours.is_array()) throw GraphError(where + ".neighbours is not an array");
      for (std::size_t j = 0; j < neighbours.size(); ++j)
        point.neighbours.push_back(
            ReadInt(neighbours[j], where + ".neighbours[" + std::to_string(j) + "]"));
    }
    points.push_back(std::move(point));
  }
  return points;
}

// Arguments may come in any order. A repeated --from or --to takes the last value, a second graph
// file is an error, and --help returns at once without looking at what follows it.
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
      // The value is consumed here, so a position starting with a minus sign, as in "--from
      // -1,0,2", never reaches the option check below.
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
  if (!graphPath || !from || !to) {
    std::fprintf(stderr, "corvantel-route: GRAPH.json, --from and --to are needed\n%s", kUsage);
    return 1;
  }

  std::vector<game::Point> points;
  try {
    // An unreadable file takes the same path as a malformed one, exit code 2. An empty file gives
    // empty text, which the JSON parser refuses.
    std::ifstream file(*graphPath, std::ios::binary);
    if (!file) throw GraphError("cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    points = ReadGraph(text.str());
  } catch (const GraphError& error) {
    std::fprintf(stderr, "corvantel-route: %s: %s\n", graphPath->c_str(), error.what());
    return 2;
  }

  // Log output to standard error is turned off so that only this tool's own messages appear there;
  // the sink keeps the error lines instead. It must be added before BuildGraph runs, or the reason
  // for a refusal would be missed.
  engine::Log::SetStderr(false);
  const auto errors = std::make_shared<ErrorLines>();
  engine::Log::AddSink(errors);
  engine::Engine engine;
  game::GPS& gps = engine::GameObject::Create("graph").AddComponent<game::GPS>();
  gps.points = std::move(points);
  if (!gps.BuildGraph()) {
    std::fprintf(stderr, "corvantel-route: %s: %s\n", graphPath->c_str(),
                 errors->lines.empty() ? "the graph was refused" : errors->lines.back().c_str());
    return 2;
  }
  // The measured time covers both nearest-point lookups as well as the search itself, but not
  // reading the file or building the graph.
  const auto started = std::chrono::steady_clock::now();
  gps.FindRoute(gps.FindNearestPoint(*from), gps.FindNearestPoint(*to));
  const auto took = std::chrono::steady_clock::now() - started;
  // A node outside the graph stands for "no waypoint at all" (an empty graph).
  const bool outside = std::any_of(gps.rota.begin(), gps.rota.end(),
                                   [](const game::Ponto* node) { return node->indice < 0; });
  if (gps.rota.empty() || outside) {
    std::puts("no route");
  } else {
    std::string line;
    // Indexes are separated by single spaces, so a route through points 0, 4 and 7 prints as "0 4
    // 7".
    for (const game::Ponto* node : gps.rota) {
      if (!line.empty()) line += ' ';
      line += std::to_string(node->indice);
    }
    std::puts(line.c_str());
  }
  // Printed for "no route" as well, which also counts as success and returns 0.
  if (timed) {
    std::printf("search time: %.3f ms\n", std::chrono::duration<double, std::milli>(took).count());
  }
  return 0;
}

}  // namespace tools
