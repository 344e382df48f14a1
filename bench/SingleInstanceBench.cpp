// A scene-wide single instance that is missing, asked for N times a frame in a scene of 24,000
// components (a crash in a scene without a score system asks the score system): the search
// through every component once (the reference, what every call cost before misses were
// remembered) against SingleInstance::instance() asked again with nothing changed.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "kit/SingleInstance.h"

namespace {

class Scorer final : public kit::SingleInstance<Scorer> {};
class Filler final : public engine::Component {};

void FillScene(engine::Engine& /*engine*/) {
  for (int i = 0; i < 8000; ++i) {
    engine::GameObject& go = engine::GameObject::Create("Prop");
    go.AddComponent<Filler>();
    go.AddComponent<Filler>();
    go.AddComponent<Filler>();
  }
}

void BM_MissingInstanceSearch(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  FillScene(engine);
  for (auto _ : state)
    benchmark::DoNotOptimize(engine::FindObjectOfType<Scorer>());
  state.counters["components"] = static_cast<double>(engine.AllComponents().size());
}

void BM_MissingInstanceRemembered(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  FillScene(engine);
  for (auto _ : state)
    benchmark::DoNotOptimize(Scorer::instance());
  state.counters["components"] = static_cast<double>(engine.AllComponents().size());
}

}  // namespace

BENCHMARK(BM_MissingInstanceSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MissingInstanceRemembered)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
