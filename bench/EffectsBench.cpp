// What tyre smoke, sparks and skid marks cost, on the GL of this machine at 1280 x 720 (use the
// software renderer with LP_NUM_THREADS=4 to compare with a laptop).
// BM_EffectsAtCap: the player's car and 20 police as the game's CarFactory builds them, each
// one's smoke, sparks and marks fed every frame past their pools, so all of them stay at their
// caps for the quality level (effects:0 is the same scene with them all switched off);
// effectsCpuMs is the feeding and ageing, renderCallMs the scene's render call,
// effectDrawCalls what the effects add to the same frame drawn without them.
// BM_TestDriveDrift: the TestDrive scene at quality 2 driving its "drift" script (full
// throttle, then a handbrake turn that smokes and marks the road), with the effects and with
// every one of them switched off; the same 480 frames either way. Reported: median, 90th
// percentile and slowest frame, the frames over a 60 Hz display's 16.7 ms, and the load
// average when the run began (the machine is shared, so only ratios within a run mean much).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchCity.h"
#include "bench/support/OffscreenGl.h"
#include "content/BuildList.h"
#include "content/cars/CarFactory.h"
#include "content/meshes/Primitives.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Transform.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/gl/UiRenderer.h"
#include "engine/gl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"
#include "game/car/CarEffects.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kCars = 21;  // the player and 20 police
constexpr float kFrame = 1.0F / 60.0F;
constexpr double kBudgetMs = 1000.0 / 60.0;

// Window and target shared by the cases; no window when there is no GL context.
using Gl = bench::OffscreenGl;
Gl& SharedGl() {
  return bench::SharedOffscreenGl(kWidth, kHeight);
}

double LoadAverage() {
  double load = 0.0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// Every effect component of the scene switched on or off; the car effects too, so nothing is
// fed while they are off.
void SwitchEffects(engine::Engine& engine, bool on) {
  for (engine::Component* c : engine.AllComponents()) {
    if (dynamic_cast<engine::ParticleSystem*>(c) != nullptr ||
        dynamic_cast<engine::SkidMarks*>(c) != nullptr ||
        dynamic_cast<game::CarEffects*>(c) != nullptr) {
      c->SetEnabled(on);
    }
  }
}

struct CarFx {
  Vector3 centre;
  engine::ParticleSystem* smoke = nullptr;
  engine::ParticleSystem* sparks = nullptr;
  engine::SkidMarks* marks = nullptr;
};

// One frame of a car sliding in circles round its place, throwing more smoke and sparks than
// its pools hold and laying four tracks: every ring stays full.
void Feed(CarFx& fx, int frame) {
  const float angle = static_cast<float>(frame) * 0.1F;
  for (int tyre = 0; tyre < 4; ++tyre) {
    const float a = angle + static_cast<float>(tyre) * 1.5708F;
    const Vector3 at = fx.centre + Vector3{3.0F * std::cos(a), 0.0F, 3.0F * std::sin(a)};
    fx.marks->AddPoint(tyre, at, Vector3::Up(), Vector3{std::cos(a), 0.0F, std::sin(a)}, 1.0F);
    const float smokeRate =
        1.5F * static_cast<float>(fx.smoke->maxParticles) / (fx.smoke->lifetime * 60.0F * 4.0F);
    fx.smoke->Emit(at + Vector3{0.0F, 0.2F, 0.0F}, {0.0F, 0.8F, 0.0F}, smokeRate);
    const float sparkRate =
        1.5F * static_cast<float>(fx.sparks->maxParticles) / (fx.sparks->lifetime * 60.0F * 4.0F);
    fx.sparks->Emit(at + Vector3{0.0F, 0.5F, 0.0F}, {2.0F, 2.0F, 0.0F}, sparkRate);
  }
  fx.smoke->Simulate(kFrame);
  fx.sparks->Simulate(kFrame);
  fx.marks->Simulate(kFrame);
}

void BM_EffectsAtCap(benchmark::State& state) {
  if (!SharedGl().window) {
    state.SkipWithError(("no GL context: " + SharedGl().error).c_str());
    return;
  }
  bench::QuietDataDirectory("corvantel-bench-effects");
  engine::Platform::qualityLevel() = static_cast<int>(state.range(0));
  const bool effects = state.range(1) != 0;
  engine::Engine engine;
  const content::CarFactory factory;

  GameObject& ground = GameObject::Create("Ground");
  ground.AddComponent<engine::MeshFilter>().sharedMesh() = content::PlaneMesh(400.0F, 40.0F);
  auto road = std::make_shared<engine::Material>();
  road->SetColor({0.35F, 0.35F, 0.37F, 1.0F});
  ground.AddComponent<engine::MeshRenderer>().SetSharedMaterial(road);
  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.shadows = engine::LightShadows::kSoft;
  GameObject& eye = GameObject::Create("Camera");
  eye.transform().SetPosition({0.0F, 14.0F, -22.0F});
  eye.transform().LookAt({0.0F, 0.0F, 18.0F});
  eye.AddComponent<engine::Camera>().farClipPlane = 300.0F;

  // Three columns of seven, 8 m apart, in view.
  std::vector<CarFx> cars;
  for (int i = 0; i < kCars; ++i) {
    GameObject& car = factory.Build(i % static_cast<int>(factory.models().size()));
    const int row = i / 3;
    const Vector3 at{static_cast<float>(i % 3 - 1) * 8.0F, 0.0F, static_cast<float>(row) * 8.0F};
    car.transform().SetPosition(at);
    const auto* fx = car.GetComponent<game::CarEffects>();
    cars.push_back({at, fx->smoke.Get(), fx->sparks.Get(), fx->skidMarks.Get()});
  }
  engine::gl::SceneRenderer renderer;
  std::string error;
  if (!renderer.Initialize(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto draw = [&] {
    renderer.Render(SharedGl().target->framebuffer(), kWidth, kHeight);
    glFinish();
  };
  // One step brings the cars in; after it the engine stands still and the effects are fed and
  // aged here alone.
  engine.Step(kFrame);
  // Without effects first: the difference is theirs.
  SwitchEffects(engine, false);
  draw();
  const int plainDrawCalls = renderer.stats().drawCalls;
  const int plainTriangles = renderer.stats().triangles;
  SwitchEffects(engine, effects);
  int frame = 0;
  for (; effects && frame < 300; ++frame) {
    for (CarFx& fx : cars)
      Feed(fx, frame);
  }
  double feedMs = 0.0;
  double renderMs = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (CarFx& fx : cars) {
      if (effects) Feed(fx, frame);
    }
    ++frame;
    feedMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    draw();
    renderMs += renderer.stats().cpuMilliseconds;
  }
  const auto frames = static_cast<double>(state.iterations());
  int particles = 0;
  int segments = 0;
  for (const CarFx& fx : cars) {
    particles += fx.smoke->aliveCount() + fx.sparks->aliveCount();
    segments += fx.marks->count();
  }
  state.counters["particles"] = particles;
  state.counters["segments"] = segments;
  state.counters["effectsCpuMs"] = feedMs / frames;
  state.counters["renderCallMs"] = renderMs / frames;
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["effectDrawCalls"] = renderer.stats().drawCalls - plainDrawCalls;
  state.counters["effectTriangles"] = renderer.stats().triangles - plainTriangles;
  state.counters["load"] = LoadAverage();
}

void BM_TestDriveDrift(benchmark::State& state) {
  if (!SharedGl().window) {
    state.SkipWithError(("no GL context: " + SharedGl().error).c_str());
    return;
  }
  const bool effects = state.range(0) != 0;
  const double load = LoadAverage();
  bench::QuietDataDirectory("corvantel-bench-effects-drift");
  setenv("CORVANTEL_TESTDRIVE_SCRIPT", "drift", 1);
  engine::Platform::qualityLevel() = 2;
  engine::Engine engine;
  content::RegisterBuildList();
  engine.LoadFirstScene("TestDrive");
  unsetenv("CORVANTEL_TESTDRIVE_SCRIPT");
  if (!effects) SwitchEffects(engine, false);
  engine::gl::SceneRenderer renderer;
  engine::gl::UiRenderer ui;
  std::string error;
  if (!renderer.Initialize(error) || !ui.Initialize(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> frames;
  int mostDrawCalls = 0;
  int mostParticles = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    engine.Step(kFrame);
    renderer.Render(SharedGl().target->framebuffer(), kWidth, kHeight);
    ui.Render(SharedGl().target->framebuffer(), kWidth, kHeight);
    glFinish();
    frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    mostDrawCalls = std::max(mostDrawCalls, renderer.stats().drawCalls);
    int particles = 0;
    for (engine::Component* c : engine.AllComponents()) {
      if (const auto* p = dynamic_cast<const engine::ParticleSystem*>(c)) {
        particles += p->aliveCount();
      }
    }
    mostParticles = std::max(mostParticles, particles);
  }
  if (frames.empty()) return;
  const auto over =
      std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > kBudgetMs; });
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p90_ms"] = frames[frames.size() * 9 / 10];
  state.counters["max_ms"] = frames.back();
  state.counters["over16ms"] = static_cast<double>(over);
  state.counters["sceneDrawCalls"] = mostDrawCalls;
  state.counters["particles"] = mostParticles;
  state.counters["load"] = load;
}

}  // namespace

BENCHMARK(BM_EffectsAtCap)
    ->ArgNames({"quality", "effects"})
    ->ArgsProduct({{2, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
// 8 s of the script: the handbrake turn starts at 5 s.
BENCHMARK(BM_TestDriveDrift)
    ->ArgName("effects")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(480)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
