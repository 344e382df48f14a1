#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "content/BuildList.h"
#include "engine/core/DataDirectoryLock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Keeps a copy of the log in the data directory for players' bug reports.
std::shared_ptr<engine::FileLogSink> OpenLogFile() {
  auto sink = std::make_shared<engine::FileLogSink>(engine::Platform::persistentDataPath() +
                                                    "/corvantel.log");
  if (!sink->IsOpen()) {
    engine::Log::Warning("Cannot write the log file in the data directory; logging to stderr only");
    return nullptr;
  }
  engine::Log::AddSink(sink);
  return sink;
}

int RunHeadless(const app::CommandLine& cl) {
  // --- data-directory lock: one instance per data directory, or its saves race ours ---
  const engine::DataDirectoryLock dataLock(engine::Platform::persistentDataPath());
  if (dataLock.takenByAnother()) {
    std::fprintf(stderr, "corvantel: %s; refusing to start on the same data\n",
                 dataLock.problem().c_str());
    return 3;
  }
  if (!dataLock.held()) engine::Log::Warning(dataLock.problem());
  // --- end of data-directory lock ---
  const auto logFile = OpenLogFile();
  engine::Engine engine;
  content::RegisterBuildList();
  const std::string scene = cl.scene.empty() ? engine::SceneManager::NameOf(0) : cl.scene;
  if (engine::SceneManager::BuildIndexOf(scene) < 0) {
    std::string known;
    for (int i = 0; i < engine::SceneManager::sceneCountInBuildSettings(); ++i) {
      known += (i > 0 ? ", " : "") + engine::SceneManager::NameOf(i);
    }
    std::fprintf(stderr, "corvantel: unknown scene '%s' (scenes: %s)\n", scene.c_str(),
                 known.c_str());
    return 2;
  }
  engine.LoadFirstScene(scene);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  for (int frame = 0; frame < cl.frames; ++frame) {
    if (!cl.realtime) {
      engine.Step(kFrameSeconds);
      continue;
    }
    // Frame k is due at k/60 s of wall time; a slow frame is followed at once.
    std::this_thread::sleep_until(start +
                                  std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(frame * kFrameSeconds)));
    const auto now = Clock::now();
    engine.Step(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  std::printf("corvantel: %d frames of scene '%s', %.2f s of game time\n", cl.frames,
              engine::SceneManager::GetActiveScene().name().c_str(), engine::Time::timeAsDouble());
  engine::Http::Shutdown();
  if (logFile) engine::Log::RemoveSink(logFile);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto cl = app::ParseCommandLine(args, error);
  if (!cl) {
    std::fprintf(stderr, "corvantel: %s\n%s", error.c_str(), app::Usage());
    return 2;
  }
  if (cl->help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  try {
    if (!cl->headless) {
      std::fputs("corvantel: this build has no desktop window yet; running headless\n", stderr);
    }
    return RunHeadless(*cl);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvantel: %s\n", e.what());
    return 1;
  }
}
