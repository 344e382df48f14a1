#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include <time.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/MeshRenderer.h"

namespace {

using engine::GameObject;

class Waypoint final : public engine::Component {};

// A prop that blinks through a repeating delayed call, like the city's traffic lights.
class Blinker final : public engine::Component {
 protected:
  void OnCreate() override {
    InvokeRepeating(
        "blink", [] {}, 1.0F, 1.0F);
  }
};

// 8,000 roots: half waypoints, half props of five objects each (a root and four children, all
// drawn), every fourth prop with a repeating call.
void BuildCity(engine::Scene& /*scene*/) {
  constexpr int kRoots = 8000;
  for (int i = 0; i < kRoots; ++i) {
    if (i % 2 == 0) {
      GameObject::Create("waypoint").AddComponent<Waypoint>();
      continue;
    }
    GameObject& prop = GameObject::Create("prop");
    prop.AddComponent<engine::MeshRenderer>();
    if (i % 8 == 1) prop.AddComponent<Blinker>();
    for (int part = 0; part < 4; ++part) {
      GameObject::Create("part", &prop.transform()).AddComponent<engine::MeshRenderer>();
    }
  }
}

// CPU time of this thread: the machine's other work does not count against the engine.
double ThreadMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double DestroyPhaseMilliseconds(const engine::Engine& engine) {
  return engine.lastFrameProfile().phaseMilliseconds.at(
      static_cast<std::size_t>(engine::FramePhase::kDestroy));
}

// The frame that unloads the city, plus the next one (which drops the freed components' list
// entries as it walks), timed as whole frames on one core (thread CPU time).
void BM_UnloadCityOf8000Roots(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  engine::SceneManager::AddToBuild("City", BuildCity);
  engine::SceneManager::AddToBuild("Empty", [](engine::Scene&) {});
  double destroyPhase = 0.0;
  for (auto _ : state) {
    engine::SceneManager::LoadScene("City");
    engine.Step();
    engine.Step();  // starts
    engine::SceneManager::LoadScene("Empty");
    const double start = ThreadMilliseconds();
    engine.Step();
    destroyPhase += DestroyPhaseMilliseconds(engine);
    engine.Step();
    state.SetIterationTime((ThreadMilliseconds() - start) / 1000.0);
  }
  state.counters["roots"] = 8000;
  // The unload itself (the destroy phase of the first frame), wall-clock milliseconds.
  state.counters["destroy_phase_ms"] =
      destroyPhase / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

// One 30-object car (every part drawn, the body with a repeating call) destroyed in a city of
// 8,000 drawn objects: the destroy phase of that frame.
void BM_DestroyCarInCity(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  for (int i = 0; i < 8000; ++i) {
    GameObject::Create("building").AddComponent<engine::MeshRenderer>();
  }
  engine.Step();
  for (auto _ : state) {
    GameObject& car = GameObject::Create("car");
    car.AddComponent<engine::MeshRenderer>();
    car.AddComponent<Blinker>();
    for (int i = 0; i < 29; ++i) {
      GameObject::Create("car part", &car.transform()).AddComponent<engine::MeshRenderer>();
    }
    engine.Step();
    engine::Destroy(car);
    engine.Step();
    state.SetIterationTime(DestroyPhaseMilliseconds(engine) / 1000.0);
  }
  state.counters["city components"] = 8000;
}

}  // namespace

BENCHMARK(BM_UnloadCityOf8000Roots)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DestroyCarInCity)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
