// The UI alone, drawn by the UiRenderer over a cleared 1280 x 720 target: the menu, the drive's
// HUD (Gameplay and TestDrive) and a stress canvas of N labels on panels. Each frame steps the
// engine (labels such as the speedometer change) and then times the UI's Render call and the
// GL work it queued (glFinish: on the software renderer that is CPU too). Counters: UI draw
// calls and graphics a frame, uiRenderMs (the Render call) and uiFrameMs (with glFinish).
// Run it with LP_NUM_THREADS=0 so the software rasteriser works in the timed thread. Set
// CORVANTEL_BENCH_PNG_DIR to get each canvas and its first atlas page as pictures.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/OffscreenGl.h"
#include "content/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/gl/PngFile.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/UiRenderer.h"
#include "engine/gl/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Window and target shared by the cases; no window when there is no GL context.
using Gl = bench::OffscreenGl;
Gl& SharedGl() {
  return bench::SharedOffscreenGl(kWidth, kHeight);
}

void Prepare(const std::string& name) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("corvantel-ui-bench-" + name);
  std::filesystem::remove_all(data);
  setenv("CORVANTEL_DATA_DIR", data.c_str(), 1);
  engine::Log::SetStderr(false);
  engine::Platform::ResetForTests();
  engine::Prefs::ResetForTests();
  engine::Prefs::SetInt("TutorialSeen", 1);
  engine::Platform::screen().width = kWidth;
  engine::Platform::screen().height = kHeight;
}

// The atlas' coverage as grey on black, so the glyphs show in a picture.
void SavePictures(const std::string& name, engine::gl::UiRenderer& ui) {
  const char* dir = std::getenv("CORVANTEL_BENCH_PNG_DIR");
  if (dir == nullptr) return;
  std::string error;
  engine::gl::SavePng(std::string(dir) + "/ui-" + name + ".png", kWidth, kHeight,
                      SharedGl().target->ReadPixels(), error);
  engine::gl::GlyphAtlas& atlas = ui.atlas();
  std::vector<std::uint8_t> page = atlas.page(0).rgba;
  for (std::size_t i = 0; i < page.size(); i += 4) {
    page[i] = page[i + 1] = page[i + 2] = page[i + 3];
    page[i + 3] = 255;
  }
  engine::gl::SavePng(std::string(dir) + "/ui-" + name + "-atlas.png", atlas.pageSize(),
                      atlas.pageSize(), page, error);
}

// Steps the engine, then draws and times the UI; the counters are the last frame's.
void Measure(benchmark::State& state, engine::Engine& engine, const std::string& name) {
  engine::gl::UiRenderer ui;
  std::string error;
  if (!ui.Initialize(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const unsigned fb = SharedGl().target->framebuffer();
  const auto frame = [&](double& renderMs, double& frameMs) {
    engine.Step(1.0 / 60.0);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const auto t0 = Clock::now();
    ui.Render(fb, kWidth, kHeight);
    const auto t1 = Clock::now();
    glFinish();
    const auto t2 = Clock::now();
    renderMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    frameMs += std::chrono::duration<double, std::milli>(t2 - t0).count();
  };
  double renderMs = 0.0;
  double frameMs = 0.0;
  for (int i = 0; i < 240; ++i)
    frame(renderMs, frameMs);  // the menu shows and fades in, the drive starts
  SavePictures(name, ui);
  renderMs = 0.0;
  frameMs = 0.0;
  for (auto _ : state)
    frame(renderMs, frameMs);
  const auto frames = static_cast<double>(state.iterations());
  state.counters["uiDrawCalls"] = ui.stats().drawCalls;
  state.counters["graphics"] = ui.stats().graphics;
  state.counters["uiRenderMs"] = renderMs / frames;
  state.counters["uiFrameMs"] = frameMs / frames;
}

void Scene(benchmark::State& state, const std::string& name) {
  if (!SharedGl().window) {
    state.SkipWithError(("no GL context: " + SharedGl().error).c_str());
    return;
  }
  Prepare(name);
  {
    engine::Engine engine;
    content::RegisterBuildList();
    engine.LoadFirstScene(name);
    Measure(state, engine, name);
  }
  engine::Prefs::ResetForTests();
  engine::Platform::ResetForTests();
}

void BM_MenuUi(benchmark::State& state) {
  Scene(state, "Menu");
}
void BM_GameplayHud(benchmark::State& state) {
  Scene(state, "Gameplay");
}
void BM_TestDriveHud(benchmark::State& state) {
  Scene(state, "TestDrive");
}

// N labels, each on its own panel, in rows over the screen: the cost of one more label.
void BM_Labels(benchmark::State& state) {
  if (!SharedGl().window) {
    state.SkipWithError(("no GL context: " + SharedGl().error).c_str());
    return;
  }
  Prepare("labels");
  {
    engine::Engine engine;
    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
      engine::GameObject& panel =
          engine::GameObject::CreateWith<engine::RectTransform>("Panel", &canvas.transform());
      auto& rt = static_cast<engine::RectTransform&>(panel.transform());
      rt.SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
      rt.SetPivot({0.0F, 0.0F});
      rt.SetSizeDelta({180.0F, 40.0F});
      const int column = i % 10;
      const int row = i / 10;
      rt.SetAnchoredPosition(
          {10.0F + static_cast<float>(column) * 190.0F, 10.0F + static_cast<float>(row) * 44.0F});
      panel.AddComponent<engine::Image>().color() = engine::Color{0.2F, 0.3F, 0.5F, 0.9F};
      engine::GameObject& label =
          engine::GameObject::CreateWith<engine::RectTransform>("Label", &panel.transform());
      auto& lrt = static_cast<engine::RectTransform&>(label.transform());
      lrt.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
      lrt.SetSizeDelta({0.0F, 0.0F});
      auto& text = label.AddComponent<engine::Text>();
      text.text() = "Item " + std::to_string(i) + ": 120 km/h";
      text.fontSize() = 24;
      text.color() = engine::Color::White();
    }
    Measure(state, engine, "labels-" + std::to_string(count));
  }
  engine::Platform::ResetForTests();
}

}  // namespace

BENCHMARK(BM_MenuUi)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_GameplayHud)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_TestDriveHud)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Labels)
    ->ArgName("labels")
    ->Arg(50)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

BENCHMARK_MAIN();
