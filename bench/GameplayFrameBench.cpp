// Headless frames of the test drive with its gameplay components (score system and panel,
// chase camera and its virtual camera, touch area, pause panel) while the player's car drifts
// round, pulling the handbrake every other second (scoring), among 20 more game cars driving
// circles of their own: the per-frame work of the driving gameplay plus the physics step, without
// rendering.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "content/BuildList.h"
#include "content/cars/CarFactory.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "game/car/CustomCarController.h"
#include "game/gameplay/ScoreSystem.h"
#include "kit/CarController.h"
#include "tests/support/TempDir.h"

namespace {

void BM_TestDriveGameplayFrame(benchmark::State& state) {
  engine::Log::SetStderr(false);
  const testing_support::TempDir data;  // the scene's save writes here, not to the player's
  ::setenv("CORVANTEL_DATA_DIR", data.str().c_str(), 1);
  engine::Platform::ResetForTests();
  engine::Engine engine;
  content::RegisterBuildList();
  engine.LoadFirstScene("TestDrive");
  engine.Step();
  auto* player = engine::FindObjectOfType<game::CustomCarController>();
  if (player == nullptr || game::ScoreSystem::instance() == nullptr) {
    state.SkipWithError("the test drive has no player car or score system");
    return;
  }
  player->playerControlled = false;
  player->input() = kit::VehicleInput{1.0F, 1.0F, false, false};

  const content::CarFactory factory;
  const auto others = static_cast<int>(state.range(0));
  for (int i = 0; i < others; ++i) {
    engine::GameObject& car = factory.Build(i % 3);
    const int column = i % 5;
    const int row = i / 5;  // a grid of five abreast
    car.transform().SetPosition({-60.0F + static_cast<float>(column) * 12.0F, 0.1F,
                                 -40.0F + static_cast<float>(row) * 14.0F});
    auto* controller = car.GetComponent<kit::CarController>();
    controller->playerControlled = false;
    controller->input() = kit::VehicleInput{i % 2 == 0 ? 0.5F : -0.5F, 0.5F, false, false};
  }
  engine.StepSeconds(3.0);  // dressed, up to speed, sliding
  // A second of handbrake, a second without, over and over: slide after slide.
  int frame = 0;
  float best = 0.0F;
  for (auto _ : state) {
    player->input().handbrake = (frame++ / 60) % 2 == 0;
    engine.Step();
    best = std::max(best, game::ScoreSystem::instance()->score());
  }
  state.counters["cars"] = static_cast<double>(others + 1);
  state.counters["bestScore"] = best;
  state.counters["kmh"] = player->speedPerHour();
  state.counters["gameSeconds"] = engine::Time::time();
  ::unsetenv("CORVANTEL_DATA_DIR");
  engine::Platform::ResetForTests();
}
BENCHMARK(BM_TestDriveGameplayFrame)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
