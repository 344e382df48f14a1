#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

// A component whose hooks do nothing: what is measured is the loop's own overhead.
class Idle final : public engine::Component {
 protected:
  void Update() override {}
};

void BM_FrameWithIdleComponents(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    engine::GameObject::Create("idle").AddComponent<Idle>();
  }
  engine.Step();  // starts everything
  for (auto _ : state) {
    engine.Step();
  }
  state.counters["components"] = static_cast<double>(count);
}

// Components with no per-frame hook (colliders, props) beside 100 idle ones: a city's worth
// of them should cost the frame next to nothing.
class Prop final : public engine::Component {};

void BM_FrameWithHooklessComponents(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    engine::GameObject& go = engine::GameObject::Create("prop");
    go.AddComponent<Prop>();
    if (i % 200 == 0) go.AddComponent<Idle>();
  }
  engine.Step();
  for (auto _ : state) {
    engine.Step();
  }
  const int idle = (count + 199) / 200;
  state.counters["components"] = static_cast<double>(count + idle);
}

}  // namespace

BENCHMARK(BM_FrameWithHooklessComponents)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameWithIdleComponents)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
