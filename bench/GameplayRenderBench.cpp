// Frames of the whole Gameplay scene as the game window draws them (the scene, the HUD, the
// upscale when the scene is drawn smaller, the swap) on the machine's own GL, at 1280 x 720:
// at each fixed quality level at 100 %, and at the automatic level with dynamic resolution,
// where the first drive's check and the scale controller follow the real frame time as in a
// real run. Counters: frames per second, the level and scale it ran at, the scene's draw calls
// and triangles. Use the software renderer with LP_NUM_THREADS=4 to compare with a laptop.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/gl/DesktopModule.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/gl/UiRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAutomatic = -1;

void BM_GameplayFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                     ("corvantel-gameplay-bench-" + std::to_string(level));
  std::filesystem::remove_all(data);
  setenv("CORVANTEL_DATA_DIR", data.c_str(), 1);
  engine::Log::SetStderr(false);
  engine::Platform::ResetForTests();
  engine::Prefs::ResetForTests();
  engine::Prefs::SetInt("TutorialSeen", 1);
  if (level != kAutomatic) {
    // A level picked in the options: the first drive's check leaves it alone.
    engine::Prefs::SetInt("quality", level);
    engine::Prefs::SetInt("quality_chosen", 1);
    engine::Prefs::SetInt("scene_resolution", 0);
  }
  engine::Engine engine;
  content::RegisterBuildList();
  auto& desktop = engine.Module<engine::gl::DesktopModule>();
  engine::gl::WindowOptions options;
  options.width = 1280;
  options.height = 720;
  options.hidden = true;
  options.vsync = false;
  options.videoDriver = "offscreen";
  std::string error;
  if (!desktop.Open(options, error)) {
    state.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  engine.LoadFirstScene("Gameplay");
  // As the game loop steps: by the wall time of the last frame. The automatic level's check
  // runs for the first 8 s of the drive, so its warm-up is longer.
  const double warmup = level == kAutomatic ? 10.0 : 2.0;
  auto last = Clock::now();
  const auto begin = last;
  const auto frame = [&] {
    const auto now = Clock::now();
    engine.Step(std::chrono::duration<double>(now - last).count());
    last = now;
  };
  frame();
  while (std::chrono::duration<double>(Clock::now() - begin).count() < warmup)
    frame();
  for (auto _ : state)
    frame();
  glFinish();
  const auto frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["level"] = engine::Platform::qualityLevel();
  state.counters["scale"] = engine::Platform::sceneScale();
  state.counters["drawCalls"] = desktop.scene()->stats().drawCalls;
  state.counters["triangles"] = desktop.scene()->stats().triangles;
  state.counters["uiDrawCalls"] = desktop.ui()->stats().drawCalls;
  state.counters["renderCallMs"] = desktop.scene()->stats().cpuMilliseconds;
  engine::Prefs::ResetForTests();
  engine::Platform::ResetForTests();
}

}  // namespace

BENCHMARK(BM_GameplayFrame)
    ->ArgName("level")
    ->Arg(kAutomatic)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseRealTime();

BENCHMARK_MAIN();
