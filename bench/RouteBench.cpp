/*
 * Times route finding and nearest-point lookup on generated road grids, setting the GPS beside a
 * literal implementation and Boost's A*. CityOf builds one World on first use, holding the engine
 * and three cities, and each case picks its city by the "town" argument. The cases share these
 * cities and the `rota` of each GPS, so a route is read right after the search that made it. The
 * main function drops the World after the last run.
 */
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/navigation/GPS.h"
#include "tests/game/navigation/LiteralRoute.h"

namespace {

constexpr float kSpacing = 10.0F;  // m between crossings

// A road grid of `width` x `depth` waypoints with two-way streets, a few one-way ones and
// weights on some crossings (traffic lights), corner 0 to the far corner. With a river, the
// middle row of streets can be crossed only by the bridge at the start's edge, so the search
// has to give up the straight line and spread.
std::vector<game::Point> RoadGrid(int width, int depth, bool river = false) {
  std::vector<game::Point> points(static_cast<std::size_t>(width) * depth);
  for (int z = 0; z < depth; ++z) {
    for (int x = 0; x < width; ++x) {
      // Points are numbered row by row: on a grid 100 wide, x = 3 and z = 2 give 203, with
      // neighbours at 1 and 100 away. The links below rely on this.
      const int i = z * width + x;
      game::Point& point = points[static_cast<std::size_t>(i)];
      point.position = {static_cast<float>(x) * kSpacing, 0.0F, static_cast<float>(z) * kSpacing};
      point.weight = (x % 4 == 0 && z % 4 == 0) ? 50 : 0;
      if (x + 1 < width) point.neighbours.push_back(i + 1);
      // Rows with z % 5 == 2 get no link back, so their streets run only towards higher x; columns
      // with x % 5 == 3 likewise run only towards higher z. Links to higher x are never left out,
      // so the far corner can always be reached from point 0.
      if (x > 0 && z % 5 != 2) point.neighbours.push_back(i - 1);
      const bool bridge = !river || x == 0;
      // With a depth of 400 the river lies between rows 200 and 201: links up from 200 and down
      // from 201 are left out except at x = 0, where the bridge stays open both ways.
      if (z + 1 < depth && (bridge || z != depth / 2)) point.neighbours.push_back(i + width);
      if (z > 0 && x % 5 != 3 && (bridge || z != depth / 2 + 1))
        point.neighbours.push_back(i - width);
    }
  }
  return points;
}

// One GPS per grid size, kept for the whole run.
struct City {
  City(int width, int depth, bool river) {
    gps = &engine::GameObject::Create("GPS").AddComponent<game::GPS>();
    // The graph is built from `points`, so they must be filled in before BuildGraph.
    gps->points = RoadGrid(width, depth, river);
    gps->BuildGraph();
    std::mt19937 rng(3);
    // Queries reach 20 m past the grid, so some fall outside it. The fixed seed gives every run
    // the same ones.
    std::uniform_real_distribution<float> x(-20.0F, static_cast<float>(width) * kSpacing + 20.0F);
    std::uniform_real_distribution<float> z(-20.0F, static_cast<float>(depth) * kSpacing + 20.0F);
    for (int i = 0; i < 4096; ++i)
      queries.push_back({x(rng), 1.0F, z(rng)});
  }
  game::Ponto& start() const { return gps->pontos.front(); }
  game::Ponto& end() const { return gps->pontos.back(); }

  game::GPS* gps = nullptr;
  std::vector<engine::Vector3> queries;
};

// The engine and both cities, made on first use and dropped at the end of main, before the
// engine's own statics go.
struct World {
  World() { engine::Log::SetStderr(false); }
  // Declared before the cities because their constructors create game objects, which need a
  // running engine.
  engine::Engine engine;
  City small{100, 100, false};
  City large{250, 400, false};
  City river{250, 400, true};
};
std::unique_ptr<World>& TheWorld() {
  static std::unique_ptr<World> world;
  return world;
}

// The values double as benchmark arguments, which are plain integers; CityOf turns them back into
// a city.
enum Town { kGrid10k, kGrid100k, kRiver100k };

City& CityOf(benchmark::State& state) {
  std::unique_ptr<World>& world = TheWorld();
  // The first call builds all three cities, whichever is asked for. The cases call this ahead of
  // their loop, so the building is not timed.
  if (!world) world = std::make_unique<World>();
  switch (state.range(0)) {
    case kGrid10k:
      return world->small;
    case kGrid100k:
      return world->large;
    default:
      return world->river;
  }
}

// Which city each run uses: 10,000 and 100,000 waypoints, and 100,000 with the river.
void Towns(benchmark::internal::Benchmark* bench) {
  bench->ArgName("town")->Arg(kGrid10k)->Arg(kGrid100k)->Arg(kRiver100k);
}

void GpsRoute(benchmark::State& state) {
  City& city = CityOf(state);
  for (auto _ : state) {
    city.gps->FindRoute(city.start(), city.end());
    benchmark::DoNotOptimize(city.gps->rota.data());
  }
  state.counters["route"] = static_cast<double>(city.gps->rota.size());
}
BENCHMARK(GpsRoute)->Apply(Towns)->Unit(benchmark::kMicrosecond);

void LiteralListRoute(benchmark::State& state) {
  City& city = CityOf(state);
  // Made outside the loop, so its construction is not measured. The result is read from the same
  // `rota` as in GpsRoute, which makes the two route counters comparable.
  testing_support::LiteralRoute literal(*city.gps);
  for (auto _ : state) {
    literal.FindRoute(city.start(), city.end());
    benchmark::DoNotOptimize(city.gps->rota.data());
  }
  state.counters["route"] = static_cast<double>(city.gps->rota.size());
}
BENCHMARK(LiteralListRoute)
    ->ArgName("town")
    ->Arg(kGrid10k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void GpsNearest(benchmark::State& state) {
  City& city = CityOf(state);
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index: query 4096 is number 0 again. It works because there are exactly
    // 4096 queries, a power of two; change both together.
    benchmark::DoNotOptimize(&city.gps->FindNearestPoint(city.queries[i++ & 4095U]));
  }
}
BENCHMARK(GpsNearest)->ArgName("town")->Arg(kGrid10k)->Arg(kGrid100k)->Unit(benchmark::kNanosecond);

void LiteralScanNearest(benchmark::State& state) {
  City& city = CityOf(state);
  const testing_support::LiteralRoute literal(*city.gps);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(literal.Nearest(city.queries[i++ & 4095U]));
  }
}
BENCHMARK(LiteralScanNearest)
    ->ArgName("town")
    ->Arg(kGrid10k)
    ->Arg(kGrid100k)
    ->Unit(benchmark::kMicrosecond);

// The same graph and costs in Boost.Graph: squared-distance link costs, and the weight of a
// node added to its estimate, which is where the GPS counts it.
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, std::int32_t>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct FoundGoal {};

// Boost's A* has no goal of its own and would go on through the whole graph, so the visitor leaves
// by an exception. It is thrown when the goal is taken off the queue, not when it is first seen.
class StopAtGoal : public boost::default_astar_visitor {
 public:
  explicit StopAtGoal(Vertex goal) : goal_(goal) {}
  void examine_vertex(Vertex v, const Graph& /*graph*/) const {
    if (v == goal_) throw FoundGoal{};
  }

 private:
  Vertex goal_;
};

// Boost passes the heuristic by value, so it holds pointers instead of a copy of the nodes; they
// must outlive the search. Since `peso` is part of the estimate, it affects the order of the queue
// but never enters the distance map.
class Estimate : public boost::astar_heuristic<Graph, std::int32_t> {
 public:
  Estimate(const std::vector<game::Ponto>& nodes, const game::Ponto& goal)
      : nodes_(&nodes), goal_(&goal) {}
  std::int32_t operator()(Vertex v) const {
    const game::Ponto& node = (*nodes_)[v];
    return game::GPS::CalcularDistancia(node, *goal_) + node.peso;
  }

 private:
  const std::vector<game::Ponto>* nodes_;
  const game::Ponto* goal_;
};

void BoostAstarRoute(benchmark::State& state) {
  City& city = CityOf(state);
  const std::vector<game::Ponto>& nodes = city.gps->pontos;
  // With vecS the vertices are the numbers 0 to n - 1, and Estimate uses them to index `nodes`, so
  // each `indice` must equal the node's place in that list.
  Graph graph(nodes.size());
  for (const game::Ponto& node : nodes) {
    for (const game::Ponto* next : node.Destinos) {
      boost::add_edge(static_cast<Vertex>(node.indice), static_cast<Vertex>(next->indice),
                      game::GPS::CalcularDistancia(node, *next), graph);
    }
  }
  const auto start = static_cast<Vertex>(city.start().indice);
  const auto goal = static_cast<Vertex>(city.end().indice);
  // The four maps are allocated once, but astar_search resets them for every vertex at each start,
  // and that is part of the measured time.
  std::vector<Vertex> predecessor(nodes.size());
  std::vector<std::int32_t> distance(nodes.size());
  std::vector<std::int32_t> cost(nodes.size());
  std::vector<boost::default_color_type> colour(nodes.size());
  const auto index = boost::get(boost::vertex_index, graph);
  std::size_t length = 0;
  for (auto _ : state) {
    try {
      boost::astar_search(
          graph, start, Estimate(nodes, city.end()),
          boost::visitor(StopAtGoal(goal))
              .predecessor_map(boost::make_iterator_property_map(predecessor.begin(), index))
              .distance_map(boost::make_iterator_property_map(distance.begin(), index))
              .rank_map(boost::make_iterator_property_map(cost.begin(), index))
              .color_map(boost::make_iterator_property_map(colour.begin(), index))
              .distance_inf(std::numeric_limits<std::int32_t>::max())
              .distance_zero(0));
    } catch (const FoundGoal&) {
    }
    length = 1;
    // Walks back from the goal and counts nodes, both ends included: goal, a, start gives 3. A
    // vertex that was never reached is its own predecessor, which ends the walk at 1.
    for (Vertex v = goal; v != start && predecessor[v] != v; v = predecessor[v])
      ++length;
    benchmark::DoNotOptimize(length);
  }
  state.counters["route"] = static_cast<double>(length);
}
BENCHMARK(BoostAstarRoute)->Apply(Towns)->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the World can be dropped after the last case and
// before static objects are destroyed.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TheWorld().reset();
  return 0;
}
