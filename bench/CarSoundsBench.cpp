// The car sounds of a chase: the player's car on a lane autopilot and 20 police cars pursuing it
// (every siren on) in the generated city, one fixed step a frame. BM_ChaseSilent switches every
// car's sounds off, BM_ChaseSounds runs them on the silent backend (the sounds' own update),
// BM_ChaseMixed mixes them through OpenAL's loopback device into a WAV file as --audio-out
// does (update and mixing). BM_MixOnly times the mix of one frame alone with the same voices.
// Reported: median and 90th percentile frame, and the voices sounding.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchCity.h"
#include "bench/support/FrameTimes.h"
#include "content/city/CityLayout.h"
#include "content/city/LaneAutopilot.h"
#include "content/scenes/CityScene.h"
#include "engine/al/OpenAlBackend.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/car/CarSounds.h"
#include "game/gameplay/PursuitAIControl.h"
#include "kit/CarController.h"

namespace {

constexpr double kFrame = 0.02;  // s: one fixed step a frame
constexpr int kPolice = 20;

enum class Mode { kSilent, kSounds, kMixed, kMixOnly };

void Run(benchmark::State& state, Mode mode) {
  const std::filesystem::path data = bench::QuietDataDirectory("corvantel-bench-sounds");
  const auto city = bench::GameCity();
  engine::Engine engine{engine::EngineOptions{kFrame, 8}};
  engine::OpenAlBackend* mixer = nullptr;
  if (mode == Mode::kMixed || mode == Mode::kMixOnly) {
    std::string error;
    auto backend = engine::OpenAlBackend::OpenWavOutput(data / "chase.wav", error);
    if (backend == nullptr) {
      state.SkipWithError(error.c_str());
      return;
    }
    mixer = backend.get();
    engine.Module<engine::AudioModule>().SetBackend(std::move(backend));
  }
  const content::CityChase chase = content::BuildCityChase(*city, kPolice, false);
  auto& pilot = chase.player->gameObject().AddComponent<content::LaneAutopilot>();
  pilot.city = city;
  pilot.car = engine::Ref<kit::CarController>(*chase.player);
  // Heard from just behind the player, as the chase camera would.
  auto& ears = engine::GameObject::Create("Ears");
  ears.transform().SetParent(&chase.player->transform(), false);
  ears.transform().SetLocalPosition({0.0F, 2.0F, -6.0F});
  ears.AddComponent<engine::AudioListener>();
  for (game::PursuitAIControl* police : chase.police)
    police->InPursuit = true;
  for (int i = 0; i < 300; ++i)
    engine.Step(kFrame);
  if (mode == Mode::kSilent) {
    chase.player->GetComponent<game::CarSounds>()->SetEnabled(false);
    for (game::PursuitAIControl* police : chase.police)
      police->GetComponent<game::CarSounds>()->SetEnabled(false);
  }
  bench::TimeFrames(state, [&] {
    if (mode == Mode::kMixOnly) {
      mixer->Advance(static_cast<float>(kFrame));
    } else {
      engine.Step(kFrame);
    }
  });
  if (mixer != nullptr) state.counters["voices"] = mixer->soundingVoices();
  int sirens = 0;
  for (game::PursuitAIControl* police : chase.police)
    sirens += police->GetComponent<game::CarSounds>()->sirenOn() ? 1 : 0;
  state.counters["sirens"] = sirens;
}

void BM_ChaseSilent(benchmark::State& state) {
  Run(state, Mode::kSilent);
}
BENCHMARK(BM_ChaseSilent)->Iterations(1500)->Unit(benchmark::kMillisecond);

void BM_ChaseSounds(benchmark::State& state) {
  Run(state, Mode::kSounds);
}
BENCHMARK(BM_ChaseSounds)->Iterations(1500)->Unit(benchmark::kMillisecond);

void BM_ChaseMixed(benchmark::State& state) {
  Run(state, Mode::kMixed);
}
BENCHMARK(BM_ChaseMixed)->Iterations(1500)->Unit(benchmark::kMillisecond);

void BM_MixOnly(benchmark::State& state) {
  Run(state, Mode::kMixOnly);
}
BENCHMARK(BM_MixOnly)->Iterations(1500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
