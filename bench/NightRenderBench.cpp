// The cost of the night on the renderer: the drive's street (the "traffic" script, the car
// standing with a car coming the other way) at 1280 x 720, at quality 2 and 4, at noon
// (no point lights: lamps and car lights off) and at 23:00 (the lamps' glow, the lamps' pool
// and the cars' beams within the level's light budget). Each frame is one 1/60 s engine step
// with its render and a glFinish, so the figure is the frame's whole GPU work. Counters: the
// lights that shaded the view, draw calls and triangles. Use the software renderer with
// LP_NUM_THREADS=4 to compare with a laptop.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/OffscreenGl.h"
#include "content/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/gl/DesktopModule.h"
#include "engine/gl/SceneRenderer.h"

namespace {

void BM_StreetFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const bool night = state.range(1) != 0;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() /
      ("corvantel-night-bench-" + std::to_string(level) + (night ? "-night" : "-noon"));
  std::filesystem::remove_all(data);
  setenv("CORVANTEL_DATA_DIR", data.c_str(), 1);
  setenv("CORVANTEL_GAMEPLAY_SCRIPT", "traffic", 1);
  setenv("CORVANTEL_TIME_OF_DAY", night ? "23:00" : "12:00", 1);
  engine::Log::SetStderr(false);
  engine::Platform::ResetForTests();
  engine::Prefs::ResetForTests();
  engine::Prefs::SetInt("TutorialSeen", 1);
  engine::Prefs::SetInt("quality", level);
  engine::Prefs::SetInt("quality_chosen", 1);
  engine::Prefs::SetInt("scene_resolution", 0);
  engine::Engine engine;
  content::RegisterBuildList();
  auto& desktop = engine.Module<engine::gl::DesktopModule>();
  const engine::gl::WindowOptions options = bench::OffscreenWindowOptions(1280, 720);
  std::string error;
  if (!desktop.Open(options, error)) {
    state.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  engine.LoadFirstScene("Gameplay");
  // The script puts the car in the street after a moment; the same 2 s at both hours.
  for (int i = 0; i < 120; ++i)
    engine.Step(1.0 / 60.0);
  glFinish();
  for (auto _ : state) {
    engine.Step(1.0 / 60.0);
    glFinish();
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["lights"] = desktop.scene()->stats().lights;
  state.counters["drawCalls"] = desktop.scene()->stats().drawCalls;
  state.counters["triangles"] = desktop.scene()->stats().triangles;
  engine::Prefs::ResetForTests();
  engine::Platform::ResetForTests();
  unsetenv("CORVANTEL_GAMEPLAY_SCRIPT");
  unsetenv("CORVANTEL_TIME_OF_DAY");
}

}  // namespace

BENCHMARK(BM_StreetFrame)
    ->ArgNames({"level", "night"})
    ->ArgsProduct({{2, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseRealTime();

BENCHMARK_MAIN();
