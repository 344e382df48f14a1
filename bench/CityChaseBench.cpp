// A frame of the drive: the player's car and 20 police cars on their pursuit drivers in the
// generated city, each frame one fixed step (controllers, wheels, the physics step) and every
// component's per-frame work (the player's lane autopilot among them, so the police have
// something to chase). Reported: the median and 90th percentile frame over the run.
// BM_CityChaseGameplayFrame adds the gameplay's own per-frame work on the player: the score
// system with its panel and the chase camera with its virtual camera.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/ScoreUI.h"
#include "game/gameplay/VirtualCamera.h"
#include "kit/CarController.h"

namespace {

constexpr double kFrame = 0.02;  // s: one fixed step a frame
constexpr int kPolice = 20;

// The score panel and the chase rig of the gameplay scene, on the chase's player.
void AddGameplayParts(const content::CityChase& chase) {
  using engine::GameObject;
  GameObject& canvas = GameObject::CreateWith<engine::RectTransform>("Hud");
  canvas.AddComponent<engine::Canvas>();
  const auto text = [&canvas](const char* name) -> engine::Text& {
    return engine::RectTransform::CreateChild(name, canvas.transform(), {}, {400.0F, 100.0F})
        .gameObject()
        .AddComponent<engine::Text>();
  };
  const auto group = [&canvas](const char* name) -> engine::CanvasGroup& {
    return engine::RectTransform::CreateChild(name, canvas.transform(), {}, {400.0F, 100.0F})
        .gameObject()
        .AddComponent<engine::CanvasGroup>();
  };
  auto& ui = GameObject::Create("ScoreUI", &canvas.transform()).AddComponent<game::ScoreUI>();
  ui.scoreGroup = engine::Ref<engine::CanvasGroup>(group("ScorePanel"));
  ui.resultGroup = engine::Ref<engine::CanvasGroup>(group("ResultPanel"));
  ui.score = engine::Ref<engine::Text>(text("Score"));
  ui.crashedScore = engine::Ref<engine::Text>(text("Result"));
  auto& score = GameObject::Create("ScoreSystem").AddComponent<game::ScoreSystem>();
  score.ui = engine::Ref<game::ScoreUI>(ui);

  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  GameObject& rig = GameObject::Create("CameraRig");
  auto& follow = rig.AddComponent<Mavren::CarCamera>();
  auto& lens =
      GameObject::Create("VirtualCamera", &rig.transform()).AddComponent<game::VirtualCamera>();
  lens.output = engine::Ref<engine::Camera>(camera);
  follow.virtualCamera = engine::Ref<game::VirtualCamera>(lens);
  follow.Initialize(engine::Ref<kit::VehicleController>(*chase.player));
}

void RunChase(benchmark::State& state, bool gameplayParts) {
  bench::QuietDataDirectory("corvantel-bench-city");
  const auto city = bench::GameCity();
  engine::Engine engine{engine::EngineOptions{kFrame, 8}};
  const content::CityChase chase = content::BuildCityChase(*city, kPolice, false);
  if (gameplayParts) AddGameplayParts(chase);
  auto& pilot = chase.player->gameObject().AddComponent<content::LaneAutopilot>();
  pilot.city = city;
  pilot.car = engine::Ref<kit::CarController>(*chase.player);
  // The chase is on: every police car has noticed the player.
  for (game::PursuitAIControl* police : chase.police)
    police->InPursuit = true;
  // Settle, get noticed and get the chase going before anything is measured.
  for (int i = 0; i < 300; ++i) {
    engine.Step(kFrame);
  }
  bench::TimeFrames(state, [&engine] { engine.Step(kFrame); });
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

void BM_CityChaseFrame(benchmark::State& state) {
  RunChase(state, false);
}
BENCHMARK(BM_CityChaseFrame)->Iterations(3000)->Unit(benchmark::kMillisecond);

void BM_CityChaseGameplayFrame(benchmark::State& state) {
  RunChase(state, true);
}
BENCHMARK(BM_CityChaseGameplayFrame)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
