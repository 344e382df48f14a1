// What recording every drive costs: a frame of an empty drive scene stepped with the recorder
// against the same frame without it (the difference is the recording's own share, a copy of the
// frame's input), and writing and reading a five-minute drive's file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayRecorder.h"
#include "tests/support/TempDir.h"

namespace {

void BM_DriveFrame(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  engine::Log::SetStderr(false);
  const testing_support::TempDir data;
  setenv("CORVANTEL_DATA_DIR", data.str().c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  engine::Engine engine;
  engine::SceneManager::AddToBuild(game::ReplayRecorder::kDriveScene, [](engine::Scene&) {});
  if (recording) engine.Module<game::ReplayRecorder>();
  engine.LoadFirstScene(game::ReplayRecorder::kDriveScene);
  int frame = 0;
  for (auto _ : state) {
    // A driver's hands: the throttle held, the steering changing now and then.
    engine::Input::Script().PressKey(engine::KeyCode::kW);
    if (++frame % 20 == 0) engine::Input::Script().PressKey(engine::KeyCode::kA);
    if (frame % 20 == 10) engine::Input::Script().ReleaseKey(engine::KeyCode::kA);
    engine.Step(1.0 / 60.0);
  }
  state.SetLabel(recording ? "recorded" : "not recorded");
  if (auto* recorder = engine.FindModule<game::ReplayRecorder>())
    state.counters["frames kept"] = recorder->framesRecorded();
}
BENCHMARK(BM_DriveFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

game::ReplayFile FiveMinutes() {
  game::ReplayFile file;
  file.buildVersion = game::ReplayFile::ThisBuild();
  file.scene = "Gameplay";
  file.screenWidth = 1920;
  file.screenHeight = 1080;
  for (int i = 0; i < 5 * 60 * 60; ++i) {
    game::ReplayFrame frame;
    frame.seconds = 1.0F / 60.0F;
    frame.quality = 2;
    frame.input.keys.set(static_cast<std::size_t>(engine::KeyCode::kW));
    frame.input.keys.set(static_cast<std::size_t>(engine::KeyCode::kA), (i / 45) % 3 == 0);
    frame.input.mousePosition = {static_cast<float>(i % 1920), 400.0F};
    file.frames.push_back(frame);
  }
  return file;
}

void BM_WriteFiveMinuteDrive(benchmark::State& state) {
  const game::ReplayFile file = FiveMinutes();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string encoded = file.Encode();
    bytes = encoded.size();
    benchmark::DoNotOptimize(encoded);
  }
  state.counters["file KB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_WriteFiveMinuteDrive)->Unit(benchmark::kMillisecond);

void BM_ReadFiveMinuteDrive(benchmark::State& state) {
  const std::string encoded = FiveMinutes().Encode();
  std::string error;
  for (auto _ : state)
    benchmark::DoNotOptimize(game::ReplayFile::Decode(encoded, error));
}
BENCHMARK(BM_ReadFiveMinuteDrive)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
