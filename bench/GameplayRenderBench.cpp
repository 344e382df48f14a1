// Frames of the whole Gameplay scene as the game window draws them (the scene, the HUD, the
// upscale when the scene is drawn smaller, the swap) on the machine's own GL, at 1280 x 720:
// at each fixed quality level at 100 %, and at the automatic level with dynamic resolution,
// where the first drive's check and the scale controller follow the real frame time as in a
// real run. Each case runs with every caster drawn each frame (shadow 0, the reference), with
// the static shadow cached and each map drawn whole in the frame it is begun (shadow 1) and
// cached with the next map drawn a share a frame (shadow 2, the game's way), in the same run.
// BM_GameplayDrive drives the player's car straight on at full throttle, so the cached shadow
// is drawn again as the view leaves it. Counters: frames per second, the median, 99th
// percentile and slowest frame, the level and scale it ran at, the scene's draw calls and
// triangles, the cached maps begun, and for the frames that drew into a cached map their
// number, mean time and most triangles against the other frames' mean. Use the software
// renderer with LP_NUM_THREADS=4 to compare with a laptop. Set CORVANTEL_BENCH_PNG_DIR for a
// picture of the end of each drive, CORVANTEL_BENCH_SHADOW_BUDGET for another share budget,
// CORVANTEL_BENCH_SCENE_SCALE to draw the fixed levels at a scene scale.
// BM_GameplayUpscale sets the upscale filters side by side in whole frames (the automatic
// level, and level 0 at a fixed scene scale), BM_SceneUpscale the upscale pass alone (a
// 1280 x 720 target filled from a scene target at the scale given), against a plain bilinear
// blit. BM_WindowCopy times the copy of the finished frame onto the window; uiPassMs of the
// Gameplay cases is the HUD's pass alone.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/OffscreenGl.h"
#include "content/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/gl/DesktopModule.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/gl/SceneUpscaler.h"
#include "engine/gl/UiRenderer.h"
#include "kit/VehicleController.h"
#include "services/AdNetwork.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAutomatic = -1;

// An ad network that never starts: the stand-in's full-screen ad would cover the street a few
// seconds in and pause the drive, and the frames measured are the game's, not the overlay's.
class NoAds : public services::AdNetwork {
 public:
  void Initialize(InitDone /*done*/) override {}
  void Load(services::AdFormat /*format*/, const std::string& /*unit*/,
            const services::AdRequest& /*request*/, LoadDone /*done*/) override {}
  std::shared_ptr<services::BannerView> CreateBanner(const std::string& /*unit*/,
                                                     services::AdSize /*size*/,
                                                     services::AdPosition /*position*/) override {
    return nullptr;
  }
  int SubscribeAppState(AppStateListener /*listener*/) override { return 0; }
  void UnsubscribeAppState(int /*id*/) override {}
};

using Filter = engine::gl::SceneUpscaler::Filter;

// `sceneScale` 0 keeps the level's own scale (dynamic at the automatic level, else 1 or
// CORVANTEL_BENCH_SCENE_SCALE); otherwise the scene is drawn at that fixed scale.
void GameplayFrames(benchmark::State& state, bool drive, int shadowMode, Filter filter,
                    float sceneScale) {
  const int level = static_cast<int>(state.range(0));
  const bool shadowCache = shadowMode != 0;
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
  services::AdNetwork::SetCurrent(std::make_shared<NoAds>());
  engine::Engine engine;
  content::RegisterBuildList();
  auto& desktop = engine.Module<engine::gl::DesktopModule>();
  const engine::gl::WindowOptions options = bench::OffscreenWindowOptions(1280, 720);
  std::string error;
  if (!desktop.Open(options, error)) {
    state.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  desktop.scene()->SetShadowCache(shadowCache);
  desktop.upscaler()->filter() = filter;
  if (shadowMode == 1) desktop.scene()->SetShadowCacheBudget(0);
  // CORVANTEL_BENCH_SHADOW_BUDGET: another triangle budget a frame for the spread way.
  if (const char* budget = std::getenv("CORVANTEL_BENCH_SHADOW_BUDGET");
      budget != nullptr && shadowMode == 2) {
    desktop.scene()->SetShadowCacheBudget(std::atoi(budget));
  }
  engine.LoadFirstScene("Gameplay");
  // The spawner puts the player's car down on the first frames.
  kit::VehicleController* car = nullptr;
  const auto findCar = [&] {
    if (!drive || car != nullptr) return;
    for (kit::VehicleController* c : engine::FindObjectsOfType<kit::VehicleController>()) {
      if (c->playerControlled) car = c;
    }
  };
  // As the game loop steps: by the wall time of the last frame. The automatic level's check
  // runs for the first 8 s of the drive, so its warm-up is longer.
  const double warmup = level == kAutomatic ? 10.0 : 2.0;
  auto last = Clock::now();
  const auto begin = last;
  // Each frame's wall time (from its step to the next one's) and the triangles it drew into
  // a cached shadow map.
  std::vector<std::pair<double, int>> frames;
  int share = 0;
  bool measuring = false;
  const auto frame = [&] {
    if (car != nullptr) {
      car->playerControlled = false;
      car->input().throttle = 1.0F;
    }
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    if (measuring) frames.emplace_back(seconds * 1000.0, share);
    engine.Step(seconds);
    share = desktop.scene()->stats().shadowCacheTriangles;
    last = now;
  };
  frame();
  // CORVANTEL_BENCH_SCENE_SCALE: a fixed level drawn at this scene scale (what the automatic
  // level settles at, without its feedback), to compare what a frame at that scale costs.
  if (const char* scale = std::getenv("CORVANTEL_BENCH_SCENE_SCALE");
      scale != nullptr && level != kAutomatic) {
    engine::Platform::fixedSceneScale() = static_cast<float>(std::atof(scale));
  }
  if (sceneScale > 0.0F) {
    engine::Platform::dynamicResolution() = false;
    engine::Platform::fixedSceneScale() = sceneScale;
  }
  while (std::chrono::duration<double>(Clock::now() - begin).count() < warmup) {
    findCar();
    frame();
  }
  if (drive && car == nullptr) {
    state.SkipWithError("no player car in the Gameplay scene");
    return;
  }
  const int rendersBefore = desktop.scene()->shadowCacheRenders();
  measuring = true;
  for (auto _ : state)
    frame();
  frame();  // the last measured frame's time
  glFinish();
  // The HUD's pass alone, as the last frame left it, over a target of the window's size.
  if (auto hud = engine::gl::RenderTarget::Create(options.width, options.height)) {
    constexpr int kPasses = 30;
    const auto t0 = Clock::now();
    for (int i = 0; i < kPasses; ++i) {
      desktop.ui()->Render(hud->framebuffer(), options.width, options.height);
      glFinish();
    }
    state.counters["uiPassMs"] =
        std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kPasses;
  }
  state.counters["shadowRenders"] = desktop.scene()->shadowCacheRenders() - rendersBefore;
  state.counters["shadow"] = shadowMode;
  if (!frames.empty()) {
    std::vector<double> times;
    double shareSum = 0.0;
    double plainSum = 0.0;
    int shareFrames = 0;
    int mostTriangles = 0;
    double shareWorst = 0.0;
    for (const auto& [ms, triangles] : frames) {
      times.push_back(ms);
      if (triangles > 0) {
        shareSum += ms;
        ++shareFrames;
        mostTriangles = std::max(mostTriangles, triangles);
        shareWorst = std::max(shareWorst, ms);
      } else {
        plainSum += ms;
      }
    }
    state.counters["shareWorstMs"] = shareWorst;
    std::sort(times.begin(), times.end());
    state.counters["medianFrameMs"] = times[times.size() / 2];
    state.counters["p99FrameMs"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["worstFrameMs"] = times.back();
    const auto plainFrames = static_cast<int>(frames.size()) - shareFrames;
    state.counters["shareFrames"] = shareFrames;
    state.counters["shareFrameMs"] = shareFrames > 0 ? shareSum / shareFrames : 0.0;
    state.counters["otherFrameMs"] = plainFrames > 0 ? plainSum / plainFrames : 0.0;
    state.counters["shareTriangles"] = mostTriangles;
  }
  if (const char* dir = std::getenv("CORVANTEL_BENCH_PNG_DIR"); dir != nullptr && drive) {
    // Where the drive ended, drawn again without stepping the game (so the camera stands still
    // in both), and with the cache the same frame with every caster drawn, to set the cached
    // shadow beside its reference.
    const std::string name = std::string(dir) + "/gameplay-drive-level-" + std::to_string(level);
    std::string why;
    desktop.OnRender();
    desktop.SaveScreenshot(name + (shadowCache ? "-cached.png" : ".png"), why);
    if (shadowCache) {
      desktop.scene()->SetShadowCache(false);
      desktop.OnRender();
      desktop.SaveScreenshot(name + "-reference.png", why);
    }
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
  state.counters["level"] = engine::Platform::qualityLevel();
  state.counters["scale"] = engine::Platform::sceneScale();
  state.counters["drawCalls"] = desktop.scene()->stats().drawCalls;
  state.counters["triangles"] = desktop.scene()->stats().triangles;
  state.counters["uiDrawCalls"] = desktop.ui()->stats().drawCalls;
  state.counters["renderCallMs"] = desktop.scene()->stats().cpuMilliseconds;
  engine::Prefs::ResetForTests();
  engine::Platform::ResetForTests();
  services::AdNetwork::SetCurrent(nullptr);
}

void BM_GameplayFrame(benchmark::State& state) {
  GameplayFrames(state, false, static_cast<int>(state.range(1)), Filter::kSteep, 0.0F);
}

void BM_GameplayDrive(benchmark::State& state) {
  GameplayFrames(state, true, static_cast<int>(state.range(1)), Filter::kSteep, 0.0F);
}

// Arguments: level, scene scale in percent (0: the level's own), filter (0 steep, 1 cross).
void BM_GameplayUpscale(benchmark::State& state) {
  GameplayFrames(state, false, 2, state.range(2) == 0 ? Filter::kSteep : Filter::kCross,
                 static_cast<float>(state.range(1)) / 100.0F);
  state.counters["filter"] = static_cast<double>(state.range(2));
}

// Arguments: scene scale in percent, filter (0 steep, 1 cross, 2 a plain bilinear blit).
void BM_SceneUpscale(benchmark::State& state) {
  constexpr int kWidth = 1280;
  constexpr int kHeight = 720;
  const float scale = static_cast<float>(state.range(0)) / 100.0F;
  const int filter = static_cast<int>(state.range(1));
  const engine::gl::WindowOptions options = bench::OffscreenWindowOptions(kWidth, kHeight);
  std::string error;
  const std::unique_ptr<engine::gl::Window> window = engine::gl::Window::Open(options, error);
  if (!window) {
    state.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  // Sized as the game sizes its scene target.
  const int sw = static_cast<int>(std::lround(static_cast<float>(kWidth) * scale));
  const int sh = static_cast<int>(std::lround(static_cast<float>(kHeight) * scale));
  auto source = engine::gl::RenderTarget::Create(sw, sh);
  auto target = engine::gl::RenderTarget::Create(kWidth, kHeight);
  engine::gl::SceneUpscaler upscaler;
  if (!source || !target || !upscaler.Initialize(error)) {
    state.SkipWithError(("no targets or shader: " + error).c_str());
    return;
  }
  upscaler.filter() = filter == 1 ? Filter::kCross : Filter::kSteep;
  // Stripes, so the texels differ as a scene's do.
  glBindFramebuffer(GL_FRAMEBUFFER, source->framebuffer());
  glEnable(GL_SCISSOR_TEST);
  for (int x = 0; x < sw; x += 4) {
    glScissor(x, 0, 2, sh);
    glClearColor(static_cast<float>(x % 256) / 255.0F, 0.5F, 0.25F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  glFinish();
  for (auto _ : state) {
    if (filter == 2) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffer());
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    } else {
      upscaler.Draw(source->colorTexture(), sw, sh, target->framebuffer(), kWidth, kHeight);
    }
    glFinish();
  }
  state.counters["filter"] = filter;
  state.counters["scale"] = scale;
  target.reset();
  source.reset();
}

// The window copy alone: a full 1280 x 720 target blitted onto the window and swapped, as
// each frame ends.
void BM_WindowCopy(benchmark::State& state) {
  const engine::gl::WindowOptions options = bench::OffscreenWindowOptions(1280, 720);
  std::string error;
  const std::unique_ptr<engine::gl::Window> window = engine::gl::Window::Open(options, error);
  if (!window) {
    state.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  auto target = engine::gl::RenderTarget::Create(options.width, options.height);
  if (!target) {
    state.SkipWithError("no target");
    return;
  }
  const bool swap = state.range(0) != 0;
  for (auto _ : state) {
    target->BlitToWindow(window->drawableWidth(), window->drawableHeight());
    if (swap) window->SwapBuffers();
    glFinish();
  }
  state.counters["swap"] = swap ? 1 : 0;
  target.reset();
}

}  // namespace

// Each level's shadow ways one after the other, so they meet the same load.
void Levels(benchmark::internal::Benchmark* b, std::initializer_list<int> levels,
            std::initializer_list<int> shadows) {
  b->ArgNames({"level", "shadow"});
  for (const int level : levels) {
    for (const int shadow : shadows)
      b->Args({level, shadow});
  }
}

BENCHMARK(BM_GameplayFrame)
    ->Apply([](benchmark::internal::Benchmark* b) {
      Levels(b, {kAutomatic, 0, 1, 2, 3, 4, 5}, {0, 2});
    })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseRealTime();
BENCHMARK(BM_SceneUpscale)
    ->ArgNames({"scale", "filter"})
    ->ArgsProduct({{50, 60, 75}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(BM_WindowCopy)
    ->ArgName("swap")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
// Each case's filters back to back, so they meet the same load.
BENCHMARK(BM_GameplayUpscale)
    ->ArgNames({"level", "scale", "filter"})
    ->Args({kAutomatic, 0, 1})
    ->Args({kAutomatic, 0, 0})
    ->Args({0, 50, 1})
    ->Args({0, 50, 0})
    ->Args({0, 60, 1})
    ->Args({0, 60, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseRealTime();
BENCHMARK(BM_GameplayDrive)
    ->Apply([](benchmark::internal::Benchmark* b) {
      Levels(b, {2, 3, 5}, {0, 1, 2});
    })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseRealTime();

BENCHMARK_MAIN();
