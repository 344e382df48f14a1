// A frame of the drive: the player's car and 20 police cars on their pursuit drivers in the
// generated city, each frame one fixed step (controllers, wheels, the physics step) and every
// component's per-frame work. The player follows the lanes on an autopilot so the police have
// something to chase. Reported: the median and 90th percentile frame over the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/city/CityLayout.h"
#include "content/scenes/CityScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Vector3.h"
#include "game/gameplay/PursuitAIControl.h"
#include "kit/CarController.h"

namespace {

constexpr double kFrame = 0.02;  // s: one fixed step a frame
constexpr int kPolice = 20;

// Drives from waypoint to waypoint at about 50 km/h, turning at every third junction.
class Autopilot {
 public:
  Autopilot(const content::CityLayout& city, kit::CarController& car) : city_(city), car_(car) {
    float best = 1e9F;
    for (std::size_t i = 0; i < city.waypoints.size(); ++i) {
      const float d =
          engine::Vector3::Distance(city.waypoints[i].position, car.transform().position());
      if (d < best) {
        best = d;
        next_ = static_cast<int>(i);
      }
    }
  }

  void Drive() {
    const engine::Vector3 goal = city_.waypoints[static_cast<std::size_t>(next_)].position;
    engine::Vector3 local = car_.transform().InverseTransformPoint(goal);
    local.y = 0.0F;
    if (local.magnitude() < 7.0F) {
      const std::vector<int>& on = city_.waypoints[static_cast<std::size_t>(next_)].neighbours;
      next_ = on[static_cast<std::size_t>(turns_++ % 3 == 0 ? on.size() - 1 : 0)];
      return;
    }
    const float angle =
        engine::Vector3::SignedAngle(engine::Vector3::Forward(), local, engine::Vector3::Up());
    const float speed = car_.currentSpeed();
    const float wanted = std::fabs(angle) > 20.0F ? 8.0F : 14.0F;
    car_.input().steering = engine::Clamp(angle / 30.0F, -1.0F, 1.0F);
    car_.input().throttle = engine::Clamp(0.4F * (wanted - speed), -1.0F, 1.0F);
    car_.input().handbrake = false;
  }

 private:
  const content::CityLayout& city_;
  kit::CarController& car_;
  int next_ = 0;
  int turns_ = 0;
};

void BM_CityChaseFrame(benchmark::State& state) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / "corvantel-bench-city";
  std::filesystem::create_directories(data);
  setenv("CORVANTEL_DATA_DIR", data.c_str(), 1);
  engine::Log::SetStderr(false);
  const content::CityLayout city = content::CityLayout::Generate(content::kCitySeed);
  engine::Engine engine{engine::EngineOptions{kFrame, 8}};
  const content::CityChase chase = content::BuildCityChase(city, kPolice, false);
  // The chase is on: every police car has noticed the player.
  for (game::PursuitAIControl* police : chase.police)
    police->InPursuit = true;
  Autopilot pilot(city, *chase.player);
  // Settle, get noticed and get the chase going before anything is measured.
  for (int i = 0; i < 300; ++i) {
    pilot.Drive();
    engine.Step(kFrame);
  }
  std::vector<double> frames;
  for (auto _ : state) {
    pilot.Drive();
    const auto start = std::chrono::steady_clock::now();
    engine.Step(kFrame);
    frames.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p90_ms"] = frames[frames.size() * 9 / 10];
  int pursuing = 0;
  float nearest = 1e9F;
  for (const game::PursuitAIControl* police : chase.police) {
    pursuing += police->InPursuit ? 1 : 0;
    nearest = std::min(nearest, engine::Vector3::Distance(police->transform().position(),
                                                          chase.player->transform().position()));
  }
  state.counters["police"] = static_cast<double>(chase.police.size());
  state.counters["pursuing"] = pursuing;
  state.counters["nearest_m"] = nearest;
  state.counters["playerKmh"] = chase.player->speedPerHour();
}
BENCHMARK(BM_CityChaseFrame)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
