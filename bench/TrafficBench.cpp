// A gameplay frame with the city's traffic: the player's car on a lane autopilot, 6 police cars
// pursuing it and a pool of civilian cars driving the lanes round it, each frame one fixed step
// and every component's per-frame work. Reported: the median and 90th percentile frame, and the
// median frame's cost per traffic car against the same chase without traffic.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "bench/support/BenchCity.h"
#include "bench/support/FrameTimes.h"
#include "content/cars/CarFactory.h"
#include "content/city/CityLayout.h"
#include "content/city/CityTraffic.h"
#include "content/city/LaneAutopilot.h"
#include "content/scenes/CityScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/navigation/GPS.h"
#include "game/navigation/Point.h"
#include "game/traffic/TrafficSystem.h"
#include "kit/CarController.h"

namespace {

constexpr double kFrame = 0.02;  // s: one fixed step a frame
constexpr int kPolice = 6;

game::GPS& Gps(const content::CityLayout& city) {
  auto& gps = engine::GameObject::Create("GPS").AddComponent<game::GPS>();
  for (const content::CityWaypoint& w : city.waypoints) {
    game::Point point;
    point.position = w.position;
    point.weight = w.weight;
    point.neighbours = w.neighbours;
    gps.points.push_back(std::move(point));
  }
  return gps;
}

void RunTraffic(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  bench::QuietDataDirectory("corvantel-bench-traffic");
  const auto city = bench::GameCity();
  engine::Engine engine{engine::EngineOptions{kFrame, 8}};
  engine::Platform::qualityLevel() = 5;
  engine::Prefs::SetInt("traffic_density", cars);
  const content::CityChase chase = content::BuildCityChase(*city, kPolice, false);
  game::TrafficSystem* traffic = nullptr;
  if (cars > 0) {
    std::vector<engine::Ref<engine::Transform>> police;
    for (game::PursuitAIControl* cop : chase.police)
      police.emplace_back(cop->transform());
    traffic = &content::BuildTraffic(*city, std::make_shared<const content::CarFactory>(),
                                     Gps(*city), police);
  }
  auto& pilot = chase.player->gameObject().AddComponent<content::LaneAutopilot>();
  pilot.city = city;
  pilot.car = engine::Ref<kit::CarController>(*chase.player);
  for (game::PursuitAIControl* police : chase.police)
    police->InPursuit = true;
  for (int i = 0; i < 300; ++i) {
    engine.Step(kFrame);
  }
  bench::TimeFrames(state, [&engine] { engine.Step(kFrame); });
  state.counters["traffic"] = traffic != nullptr ? static_cast<double>(traffic->cars().size()) : 0;
  state.counters["met"] = traffic != nullptr ? traffic->carsMet() : 0;
}

void BM_TrafficGameplayFrame(benchmark::State& state) {
  RunTraffic(state);
}
BENCHMARK(BM_TrafficGameplayFrame)
    ->Arg(0)
    ->Arg(40)
    ->Arg(150)
    ->Iterations(3000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
