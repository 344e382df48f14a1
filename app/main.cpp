#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AudioOut.h"
#include "app/CommandLine.h"
#include "app/Demo.h"
#include "app/FramePacer.h"
#include "app/ReplayRun.h"
#include "app/RoomDrivePilot.h"
#include "content/BuildList.h"
#include "content/gameplay/RoomDrive.h"
#include "content/gameplay/WaypointExport.h"
#include "content/scenes/RoomTestScene.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/DataDirectoryLock.h"
#include "engine/core/DebugPanels.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "game/flow/GameOptions.h"
#include "game/flow/GameSettings.h"
#include "game/net/RoomDebugOverlay.h"
#include "game/replay/ReplayRecorder.h"

#if defined(CORVANTEL_HAS_DESKTOP)
#include "engine/al/OpenAlBackend.h"
#include "engine/audio/AudioModule.h"
#include "engine/gl/DesktopModule.h"
#include "services/AppFocus.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60.0;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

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

// Steps the frames of a run without a window: the simulated clock, or the wall clock with
// --realtime. `beforeLast` runs before the last frame (a screenshot run draws only that one).
template <class BeforeLast>
void StepFrames(engine::Engine& engine, const app::CommandLine& cl, BeforeLast beforeLast) {
  app::FramePacer pacer(kFrameSeconds, Clock::now());
  auto last = Clock::now();
  const double simulated = 1.0 / cl.frameRate;
  for (int frame = 0; frame < cl.frames; ++frame) {
    if (frame == cl.frames - 1) beforeLast();
    if (!cl.realtime) {
      engine.Step(simulated);
      continue;
    }
    const auto now = Clock::now();
    engine.Step(frame == 0 ? kFrameSeconds : SecondsBetween(last, now));
    last = now;
    std::this_thread::sleep_until(pacer.Next(Clock::now()));
  }
}

#if defined(CORVANTEL_HAS_DESKTOP)
// The windowed loop: each frame steps the engine by the wall time since the last one, until the
// window closes or --frames runs out. Vsync paces the frames where the driver has it; a frame
// cap (the player's, else the display's rate) keeps drivers without it from spinning.
int RunWindowed(engine::Engine& engine, engine::gl::DesktopModule& desktop,
                const app::CommandLine& cl) {
  double cap = game::GameSettings::LoopFrameCap(desktop.vsyncActive());
  app::FramePacer pacer(1.0 / cap, Clock::now());
  auto last = Clock::now();
  int frame = 0;
  for (; !desktop.quitRequested() && (!cl.framesGiven || frame < cl.frames); ++frame) {
    // The options may change the cap or vsync at any frame.
    if (const double now = game::GameSettings::LoopFrameCap(desktop.vsyncActive()); now != cap) {
      cap = now;
      pacer = app::FramePacer(1.0 / cap, Clock::now());
    }
    const auto now = Clock::now();
    engine.Step(frame == 0 ? kFrameSeconds : SecondsBetween(last, now));
    last = now;
    std::this_thread::sleep_until(pacer.Next(Clock::now()));
  }
  return frame;
}
#endif

#if defined(CORVANTEL_HAS_DESKTOP)
// Opens the game window (unless --headless), or for a screenshot without one a hidden renderer
// on Mesa's offscreen driver, which needs no display. Null: the run is headless.
engine::gl::DesktopModule* OpenDesktop(engine::Engine& engine, const app::CommandLine& cl,
                                       bool& windowed) {
  std::string error;
  auto& module = engine.Module<engine::gl::DesktopModule>();
  if (!cl.headless) {
    if (module.Open(engine::gl::WindowOptions{}, error)) {
      windowed = true;
      // Losing the window's focus is the desktop's "app went to the background".
      module.onFocusChanged = [](bool focused) { services::AppFocus::Report(focused); };
      // With --audio-out the sound goes to the file instead (installed by RunEngine).
      if (cl.audioOut.empty()) {
        engine.Module<engine::AudioModule>().SetBackend(engine::OpenAlBackend::OpenDevice());
      }
      return &module;
    }
    if (!error.empty() && error.back() == '.') error.pop_back();
    engine::Log::Warning("No game window: " + error + "; running headless");
  }
  if (cl.screenshot.empty()) return nullptr;
  engine::gl::WindowOptions offscreen;
  offscreen.hidden = true;
  offscreen.vsync = false;
  offscreen.videoDriver = "offscreen";
  if (!module.Open(offscreen, error)) {
    engine::Log::Error("No offscreen renderer for the screenshot: " + error);
    return nullptr;
  }
  module.renderEnabled() = false;  // only the last frame is drawn
  return &module;
}
#endif

bool CheckScene(const std::string& scene) {
  if (engine::SceneManager::BuildIndexOf(scene) >= 0) return true;
  std::string known;
  for (int i = 0; i < engine::SceneManager::sceneCountInBuildSettings(); ++i) {
    known += (i > 0 ? ", " : "") + engine::SceneManager::NameOf(i);
  }
  std::fprintf(stderr, "corvantel: unknown scene '%s' (scenes: %s)\n", scene.c_str(),
               known.c_str());
  return false;
}

// The rooms panel's buttons, pressed for a run without anyone at the keyboard.
void ApplyRoomFlags(engine::Engine& engine, const app::CommandLine& cl) {
  content::RoomTestSettings().url = cl.roomUrl;
  // The drive joins by itself and drives the demo's route for a check without a player.
  if (cl.roomJoin && cl.scene == "Gameplay") {
    content::RoomDriveChoice& choice = content::RoomDriveSettings();
    choice = {};
    choice.join = true;
    choice.url = cl.roomUrl;
    choice.room = cl.roomName;
    choice.pilot = [pilot = std::make_shared<app::RoomDrivePilot>()] { pilot->Frame(); };
  }
  auto& panels = engine.Module<engine::DebugPanels>();
  if (cl.roomJoin) panels.PressWhenShown(game::RoomDebugOverlay::kJoinButton);
  if (cl.roomAddObject) panels.PressWhenShown(game::RoomDebugOverlay::kAddButton);
}

int RunEngine(const app::CommandLine& cl) {
  engine::Engine engine;
  content::RegisterBuildList();
  // Every drive is recorded (the data directory's replays/).
  auto& recorder = engine.Module<game::ReplayRecorder>();
  recorder.alsoWriteTo = cl.replayOut;
  recorder.onDriveEnded = [](std::uint64_t hash, const std::string& path) {
    std::printf("corvantel: drive state hash: %016llx%s%s\n", static_cast<unsigned long long>(hash),
                path.empty() ? "" : ", replay ", path.c_str());
  };
  ApplyRoomFlags(engine, cl);
  const std::string scene = cl.scene.empty() ? engine::SceneManager::NameOf(0) : cl.scene;
  if (!CheckScene(scene)) return 2;
  if (cl.quality >= 0) game::GameOptions::StoreQuality(cl.quality);

  if (!cl.audioOut.empty() && !app::InstallAudioOut(engine, cl.audioOut)) return 1;

  bool windowed = false;
  int frames = cl.frames;
  bool shot = false;
  std::string shotError = "this build cannot render";
#if defined(CORVANTEL_HAS_DESKTOP)
  engine::gl::DesktopModule* desktop = OpenDesktop(engine, cl, windowed);
  engine.LoadFirstScene(scene);
  if (cl.sceneScale > 0.0F) {
    // After the first scene, whose options would otherwise put the stored choice back.
    engine::Platform::dynamicResolution() = false;
    engine::Platform::fixedSceneScale() = cl.sceneScale;
  }
  if (windowed) {
    frames = RunWindowed(engine, *desktop, cl);
  } else {
    StepFrames(engine, cl, [desktop] {
      if (desktop != nullptr) desktop->renderEnabled() = true;
    });
  }
  if (!cl.screenshot.empty()) {
    shotError = "no renderer could start";
    shot = desktop != nullptr && desktop->SaveScreenshot(cl.screenshot, shotError);
  }
#else
  if (!cl.headless) engine::Log::Warning("This build has no desktop window; running headless");
  engine.LoadFirstScene(scene);
  StepFrames(engine, cl, [] {});
#endif

  for (const std::string& line : content::RoomDriveSummary())
    std::printf("%s\n", line.c_str());
  recorder.EndDrive();  // while the drive's scene still stands
  int code = 0;
  if (shot) {
    std::printf("corvantel: screenshot written to %s\n", cl.screenshot.c_str());
  } else if (!cl.screenshot.empty()) {
    engine::Log::Error("Screenshot not written: " + shotError);
    code = 1;
  }
  std::printf("corvantel: %d frames of scene '%s', %.2f s of game time%s\n", frames,
              engine::SceneManager::GetActiveScene().name().c_str(), engine::Time::timeAsDouble(),
              windowed ? " in a window" : "");
  // What the frames ran at last: the level the options (or the first drive's check) left and
  // the scale the scene was drawn at (1 without a renderer).
  std::printf("corvantel: quality level: %d, scene scale: %.2f\n", engine::Platform::qualityLevel(),
              static_cast<double>(engine::Platform::sceneScale()));
  return code;
}

// The log file stays until the engine has shut down, so errors of its teardown (saves flushed,
// modules closed) reach the player's log too.
int Run(const app::CommandLine& cl) {
  // One instance per data directory, or its saves would race ours.
  const engine::DataDirectoryLock dataLock(engine::Platform::persistentDataPath());
  if (dataLock.takenByAnother()) {
    std::fprintf(stderr, "corvantel: %s; refusing to start on the same data\n",
                 dataLock.problem().c_str());
    return 3;
  }
  if (!dataLock.held()) engine::Log::Warning(dataLock.problem());
  const auto logFile = OpenLogFile();
  // A run killed while saving leaves its temporary behind. Holding the lock, no one else is
  // writing here, and this run has not started a save yet.
  if (dataLock.held())
    engine::AtomicFile::RemoveStaleTemporaries(engine::Platform::persistentDataPath());
  int code = 1;
  try {
    code = RunEngine(cl);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("corvantel: ") + e.what());
  }
  engine::Http::Shutdown();
  if (logFile) engine::Log::RemoveSink(logFile);
  return code;
}

// The scripted session prints its summary on stdout; it fails (1) when a step stopped it or an
// error was logged.
int RunDemo(const app::CommandLine& cl) {
  app::DemoReport report;
  try {
    report = app::Demo(app::DemoOptions{cl.seed, cl.audioOut, cl.replayOut}).Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvantel: the demo could not run: %s\n", e.what());
    return 1;
  }
  for (const std::string& line : report.SummaryLines())
    std::printf("%s\n", line.c_str());
  // As the shell reports a process a signal ended, now that the session has cleaned up.
  if (report.stopSignal != 0) return 128 + report.stopSignal;
  return report.failure.empty() && report.errorsLogged == 0 ? 0 : 1;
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
  if (!cl->exportWaypoints.empty()) {
    // The city is a pure function of its seed: no engine, window or data directory needed.
    int count = 0;
    if (!content::ExportWaypoints(cl->exportWaypoints, error, count)) {
      std::fprintf(stderr, "corvantel: %s\n", error.c_str());
      return 1;
    }
    std::printf("corvantel: %d waypoints written to %s\n", count, cl->exportWaypoints.c_str());
    return 0;
  }
  if (cl->demo) return RunDemo(*cl);
  if (!cl->replay.empty()) return app::RunReplay(*cl);
  return Run(*cl);
}
