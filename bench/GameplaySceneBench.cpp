// A whole frame of the game in the city, headless: the Gameplay scene as the build list makes it
// (the city, the player's car from the spawner, six police cars, score, maps, places, chase
// camera, the interface) stepped at 60 frames a second with the player's car on a lane
// autopilot so the chase moves. Reported: the median and 90th percentile frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/support/FrameTimes.h"
#include "content/BuildList.h"
#include "content/city/CityLayout.h"
#include "content/city/LaneAutopilot.h"
#include "content/scenes/CityScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/TargetManager.h"
#include "kit/CarController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_GameplaySceneFrame(benchmark::State& state) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / "corvantel-bench-gameplay";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  setenv("CORVANTEL_DATA_DIR", data.c_str(), 1);
  engine::Log::SetStderr(false);
  engine::Engine engine;
  content::RegisterBuildList();
  engine.LoadFirstScene("Gameplay");
  engine.Step(kFrame);
  auto* player = dynamic_cast<kit::CarController*>(game::TargetManager::instance()->target.Get());
  if (player == nullptr) {
    state.SkipWithError("no player car in the Gameplay scene");
    return;
  }
  player->playerControlled = false;  // the autopilot's input, not the keyboard's
  auto& pilot = player->gameObject().AddComponent<content::LaneAutopilot>();
  pilot.city = std::make_shared<const content::CityLayout>(
      content::CityLayout::Generate(content::kCitySeed));
  pilot.car = engine::Ref<kit::CarController>(*player);
  for (int i = 0; i < 600; ++i) {
    engine.Step(kFrame);
  }
  bench::TimeFrames(state, [&engine] { engine.Step(kFrame); });
  const std::vector<game::PursuitAIControl*> police =
      engine::FindObjectsOfType<game::PursuitAIControl>();
  state.counters["police"] = static_cast<double>(police.size());
  int pursuing = 0;
  for (const game::PursuitAIControl* car : police)
    pursuing += car->InPursuit ? 1 : 0;
  state.counters["pursuing"] = pursuing;
  state.counters["playerKmh"] = player->speedPerHour();
}
BENCHMARK(BM_GameplaySceneFrame)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
