#include "app/ReplayRun.h"
#include "app/VerifyEvent.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "content/BuildList.h"
#include "content/scenes/MenuScene.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/input/InputModule.h"
#include "engine/net/Http.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/data/Files.h"
#include "game/flow/LoadingScreen.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/TargetManager.h"
#include "game/replay/DriveState.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayInputBackend.h"
#include "kit/VehicleController.h"
#include "services/AdNetwork.h"
#include "services/FakeAdNetwork.h"

#if defined(CORVANTEL_HAS_DESKTOP)
#include "engine/gl/DesktopModule.h"
#endif

extern char** environ;  // NOLINT(readability-redundant-declaration): posix_spawn's environment

namespace app {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kVideoWidth = 1280;
constexpr int kVideoHeight = 720;
constexpr int kVideoRate = 30;

// The replay's own data directory, removed with everything in it at the end.
class ReplayDataDir {
 public:
  ReplayDataDir() {
    std::string pattern = (fs::temp_directory_path() / "corvantel-replay-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ReplayDataDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ReplayDataDir(const ReplayDataDir&) = delete;
  ReplayDataDir& operator=(const ReplayDataDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The drive's files, by their bare names only: a name that reaches out of the directory is
// damage (or worse) and refuses the replay.
bool WriteDataFiles(const game::ReplayFile& file, const std::string& directory,
                    std::string& error) {
  try {
    game::Files::GenerateKeyword();
  } catch (const std::exception&) {
    error = "this machine has no device identifier to keep saves with";
    return false;
  }
  for (const game::ReplayDataFile& data : file.dataFiles) {
    const std::string& name = data.name;
    const std::string bytes = data.scrambled ? game::Files::EncryptDecrypt(data.bytes) : data.bytes;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
      error = "the replay names a data file \"" + name + "\" outside its directory";
      return false;
    }
    std::ofstream out(directory + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      error = "cannot write the replay's data file " + name;
      return false;
    }
  }
  return true;
}

// ffmpeg reading raw RGBA frames on its standard input, started without a shell.
class VideoPipe {
 public:
  VideoPipe() = default;
  ~VideoPipe() { Finish(); }
  VideoPipe(const VideoPipe&) = delete;
  VideoPipe& operator=(const VideoPipe&) = delete;

  bool Start(const std::string& out, int width, int height, std::string& error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      error = "no pipe for ffmpeg";
      return false;
    }
    std::vector<std::string> args = {
        "ffmpeg",     "-loglevel",
        "error",      "-y",
        "-f",         "rawvideo",
        "-pix_fmt",   "rgba",
        "-s",         std::to_string(width) + "x" + std::to_string(height),
        "-r",         std::to_string(kVideoRate),
        "-i",         "-",
        "-an",        "-c:v",
        "libx264",    "-preset",
        "veryfast",   "-crf",
        "26",         "-pix_fmt",
        "yuv420p",    "-movflags",
        "+faststart", out};
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    const int spawned = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
      close(fds[1]);
      pid_ = 0;
      error = "cannot start ffmpeg (is it installed? scripts/setup installs it)";
      return false;
    }
    fd_ = fds[1];
    return true;
  }
  bool Write(const std::vector<std::uint8_t>& rgba) {
    std::size_t done = 0;
    while (done < rgba.size()) {
      const ssize_t n = write(fd_, rgba.data() + done, rgba.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Ends the input and waits: true when ffmpeg wrote the file.
  bool Finish() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return false;
    pid_ = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = 0;
  int fd_ = -1;
};

[[maybe_unused]] void ShowProgress(int done, int total) {
  constexpr int kWidth = 40;
  const int filled = total > 0 ? done * kWidth / total : kWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '.');
  std::fprintf(stderr, "\rcorvantel: video [%s] %3d%% (%d/%d frames)", bar.c_str(),
               total > 0 ? done * 100 / total : 100, done, total);
  if (done >= total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

// The free camera of the viewer: circles the player's car, set for the drawing only (after the
// cameras' own late update) and put back at the frame's end, before the next frame's
// simulation: what the police and the traffic see must not change.
class OrbitView final : public engine::EngineModule {
 public:
  bool on = false;
  float yaw = 0.0F;  // degrees

  void OnLateUpdate() override {
    engine::Camera* camera = engine::Camera::main();
    game::TargetManager* targets = game::TargetManager::instance();
    if (!on || camera == nullptr || targets == nullptr || targets->target.Get() == nullptr) return;
    engine::Transform& t = camera->transform();
    savedPosition_ = t.position();
    savedRotation_ = t.rotation();
    saved_ = true;
    const engine::Vector3 car = targets->target->transform().position();
    const float radians = yaw * 3.14159265F / 180.0F;
    const engine::Vector3 eye{car.x + 9.0F * std::sin(radians), car.y + 4.0F,
                              car.z + 9.0F * std::cos(radians)};
    t.SetPositionAndRotation(eye, engine::Quaternion::LookRotation(car - eye));
  }
  void OnFrameEnd() override {
    engine::Camera* camera = engine::Camera::main();
    if (!saved_ || camera == nullptr) return;
    camera->transform().SetPositionAndRotation(savedPosition_, savedRotation_);
    saved_ = false;
  }

 private:
  bool saved_ = false;
  engine::Vector3 savedPosition_;
  engine::Quaternion savedRotation_;
};

// One recorded frame stepped again, at the level it ran at.
void StepFrame(engine::Engine& engine, const game::ReplayFrame& frame) {
  engine::Platform::qualityLevel() = frame.quality;
  engine::Clock::AdvanceSeconds(frame.seconds);
  engine.Step(frame.seconds);
}

// Where a tap lands, as a path of names (CORVANTEL_REPLAY_TRACE).
std::string HitPath(engine::Engine& engine, engine::Vector2 point) {
  engine::GameObject* hit = engine.Module<engine::EventSystem>().RaycastTop(point);
  std::string path;
  for (engine::Transform* t = hit != nullptr ? &hit->transform() : nullptr; t != nullptr;
       t = t->parent())
    path = t->gameObject().name + "/" + path;
  return path.empty() ? "nothing" : path;
}

#if defined(CORVANTEL_HAS_DESKTOP)
// Steps the first `total` frames drawing only those that reach the next 1/30 s, into ffmpeg.
// A long frame is shown for every video frame it covers. Returns the exit code.
int RenderVideo(engine::Engine& engine, engine::gl::DesktopModule& desktop,
                const game::ReplayFile& file, std::size_t total, const std::string& out) {
  const int width = engine::Platform::screen().width;
  const int height = engine::Platform::screen().height;
  std::string error;
  VideoPipe pipe;
  if (!pipe.Start(out, width, height, error)) {
    std::fprintf(stderr, "corvantel: %s\n", error.c_str());
    return 1;
  }
  double seconds = 0.0;
  for (std::size_t i = 0; i < total; ++i)
    seconds += file.frames[i].seconds;
  const auto videoFrames = static_cast<int>(std::floor(seconds * kVideoRate + 1e-6));
  double elapsed = 0.0;
  int written = 0;
  bool failed = false;
  const auto due = [&] {
    return written < videoFrames && elapsed * kVideoRate + 1e-6 >= written + 1;
  };
  ShowProgress(0, videoFrames);
  for (std::size_t i = 0; i < total && !failed; ++i) {
    elapsed += file.frames[i].seconds;
    desktop.renderEnabled() = due();
    StepFrame(engine, file.frames[i]);
    if (!desktop.renderEnabled()) continue;
    int w = 0;
    int h = 0;
    const std::vector<std::uint8_t> pixels = desktop.ReadPixels(w, h);
    while (!failed && due()) {
      failed = w != width || h != height || !pipe.Write(pixels);
      ++written;
      if (written % 15 == 0 || written == videoFrames) ShowProgress(written, videoFrames);
    }
  }
  if (!pipe.Finish() || failed) {
    std::fprintf(stderr, "corvantel: ffmpeg could not write %s\n", out.c_str());
    return 1;
  }
  std::printf("corvantel: video written to %s (%d frames of %dx%d at %d fps)\n", out.c_str(),
              written, width, height, kVideoRate);
  return 0;
}

// Steps the first `total` frames and draws the last, as a --screenshot run does.
int TakePicture(engine::Engine& engine, engine::gl::DesktopModule& desktop,
                const game::ReplayFile& file, std::size_t total, const std::string& out) {
  for (std::size_t i = 0; i < total; ++i) {
    desktop.renderEnabled() = i + 1 == total;
    StepFrame(engine, file.frames[i]);
  }
  std::string error;
  if (!desktop.SaveScreenshot(out, error)) {
    std::fprintf(stderr, "corvantel: %s\n", error.c_str());
    return 1;
  }
  std::printf("corvantel: screenshot written to %s\n", out.c_str());
  return 0;
}

// The viewer in a window, at the recorded pace times `speed`: C the orbit camera, +/- the
// speed, Space pause; closing the window ends it.
void Watch(engine::Engine& engine, engine::gl::DesktopModule& desktop, const game::ReplayFile& file,
           std::size_t total, game::ReplayInputBackend& input, OrbitView& orbit, float speed) {
  bool paused = false;
  std::bitset<engine::kKeyCodeCount> held;
  std::size_t frame = 0;
  while (!desktop.quitRequested() && frame < total) {
    const auto started = Clock::now();
    if (paused) {
      input.PollLive();  // the window still answers; the drive stands still
    } else {
      StepFrame(engine, file.frames[frame++]);
    }
    const engine::InputSample& keys = input.live();
    const auto pressed = [&keys, &held](engine::KeyCode key) {
      const auto k = static_cast<std::size_t>(key);
      return keys.keysTapped[k] || (keys.keys[k] && !held[k]);
    };
    if (pressed(engine::KeyCode::kC)) orbit.on = !orbit.on;
    if (pressed(engine::KeyCode::kSpace)) paused = !paused;
    if (pressed(engine::KeyCode::kEquals)) speed = std::min(4.0F, speed * 2.0F);
    if (pressed(engine::KeyCode::kMinus)) speed = std::max(0.25F, speed / 2.0F);
    held = keys.keys;
    if (orbit.on) orbit.yaw += 0.5F * speed;
    const double seconds = frame < total ? file.frames[frame].seconds / speed : 1.0 / 60.0;
    std::this_thread::sleep_until(started + std::chrono::duration<double>(seconds));
  }
}
#endif

}  // namespace

int RunReplay(const CommandLine& cl) {
  std::string error;
  // A verification tells a refused file (2) from a run that did not finish the event (1).
  const int refused = cl.verifyEvent.empty() ? 1 : 2;
  const auto file = game::ReplayFile::Load(cl.replay, error);
  if (!file) {
    std::fprintf(stderr, "corvantel: cannot play the replay: %s\n", error.c_str());
    return refused;
  }
  const ReplayDataDir dataDir;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): before any thread reads the environment
  if (!dataDir.path().empty()) setenv("CORVANTEL_DATA_DIR", dataDir.path().c_str(), 1);
  if (dataDir.path().empty() || !WriteDataFiles(*file, dataDir.path(), error)) {
    std::fprintf(stderr, "corvantel: cannot play the replay: %s\n",
                 error.empty() ? "no temporary directory" : error.c_str());
    return refused;
  }
  engine::Clock::SetManual(file->clockTicks, file->utcOffsetTicks);
  // No ad comes in a replay: the recording left out what the player tapped on one.
  services::AdNetwork::SetCurrent(std::make_shared<services::FakeAdNetwork>());
  engine::Platform::screen().width = file->screenWidth;
  engine::Platform::screen().height = file->screenHeight;

  const bool video = !cl.video.empty();
  [[maybe_unused]] const bool shot = !cl.screenshot.empty();
  const bool trace = std::getenv("CORVANTEL_REPLAY_TRACE") != nullptr;
  std::optional<EventVerifier> verifier;
  if (!cl.verifyEvent.empty()) verifier.emplace(cl.verifyEvent);
  std::uint64_t hash = 0;
  bool completed = false;
  int code = 0;
  {
    engine::Engine engine;
    content::RegisterBuildList();
    // The recording says which level each frame ran at; the check must not pick another.
    engine::Prefs::SetInt("quality_checked", 1);
#if defined(CORVANTEL_HAS_DESKTOP)
    engine::gl::DesktopModule* desktop = nullptr;
    bool windowedViewer = false;  // a window to watch in, not an offscreen picture or video
    if (video || shot || !cl.headless) {
      auto& module = engine.Module<engine::gl::DesktopModule>();
      engine::gl::WindowOptions options;
      options.title = "Corvantel replay: " + file->car;
      if (video || (shot && cl.headless)) {
        options.hidden = true;
        options.vsync = false;
        options.videoDriver = "offscreen";
        options.width = kVideoWidth;
        options.height = kVideoHeight;
      } else {
        options.width = file->screenWidth;
        options.height = file->screenHeight;
      }
      if (module.Open(options, error)) {
        desktop = &module;
        windowedViewer = !video && !(shot && cl.headless);
      } else if (video || shot) {
        std::fprintf(stderr, "corvantel: no offscreen renderer for the %s: %s\n",
                     video ? "video" : "screenshot", error.c_str());
        return 1;
      } else {
        engine::Log::Warning("No game window: " + error + "; replaying headless");
      }
    }
#else
    if (video) {
      std::fprintf(stderr, "corvantel: this build cannot render a video\n");
      return 1;
    }
#endif
    const int width = engine::Platform::screen().width;
    const int height = engine::Platform::screen().height;
    // The generator exactly as the drive's scene began to build, then the clock as it went live.
    // A drive entered from the menu leaves through the menu's loading screen, which came along.
    if (file->loadingScreen)
      engine::DontDestroyOnLoad(content::BuildMenuLoadingScreen().gameObject());
    engine::Random::RestoreState(file->randomState);
    game::SceneProps::spawnPoint = file->spawnPoint;
    engine.LoadFirstScene(file->scene);
    engine.RestoreClock(file->clock);
    // As the recording did: the drive ends when another scene begins to build, and its state is
    // taken then, while the city still stands.
    std::optional<std::uint64_t> endHash;
    engine.sceneBuilding().AddUnownedListener([&endHash, &file](const std::string& scene) {
      if (!endHash && scene != file->scene) endHash = game::DriveState::Hash();
    });
    auto& input = engine.Module<engine::InputModule>();
    auto backend =
        std::make_unique<game::ReplayInputBackend>(*file, width, height, input.TakeBackend());
    game::ReplayInputBackend& replayInput = *backend;
    input.SetBackend(std::move(backend));
    // --frames plays only the start (a picture or a video of a part of the drive).
    const std::size_t total =
        cl.framesGiven
            ? std::min<std::size_t>(file->frames.size(), static_cast<std::size_t>(cl.frames))
            : file->frames.size();
    OrbitView& orbit = engine.Module<OrbitView>();
    orbit.on = cl.orbit;
    if (cl.orbit) orbit.yaw = 35.0F;  // a three-quarter view for a picture or a video

#if defined(CORVANTEL_HAS_DESKTOP)
    if (video && desktop != nullptr) {
      code = RenderVideo(engine, *desktop, *file, total, cl.video);
    } else if (desktop != nullptr && !windowedViewer) {
      code = TakePicture(engine, *desktop, *file, total, cl.screenshot);
    } else if (desktop != nullptr) {
      Watch(engine, *desktop, *file, total, replayInput, orbit, cl.replaySpeed);
    } else
#endif
    {
      for (std::size_t i = 0; i < total; ++i) {
        const game::ReplayFrame& frame = file->frames[i];
        if (trace && frame.input.mouseButtonsTapped.any()) {
          std::fprintf(stderr, "click %zu at %.0f %.0f hits %s\n", i + 1,
                       frame.input.mousePosition.x, frame.input.mousePosition.y,
                       HitPath(engine, frame.input.mousePosition).c_str());
        }
        if (verifier) {
          verifier->Attach();
          verifier->BeginFrame(i);
        }
        StepFrame(engine, frame);
      }
    }
    completed = replayInput.finished() && total == file->frames.size();
    hash = endHash ? *endHash : game::DriveState::Hash();
    game::Files::Flush();
  }
  engine::Http::Shutdown();
  services::AdNetwork::SetCurrent(nullptr);
  if (verifier) {
    std::printf("%s\n", verifier->Line().c_str());
    return verifier->finished() ? 0 : 1;
  }
  if (!completed) {
    std::printf("corvantel: replay stopped before its end\n");
    return code;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  std::printf("corvantel: replayed %zu frames (%.1f s) of %s\n", file->frames.size(),
              file->Seconds(), file->car.empty() ? file->scene.c_str() : file->car.c_str());
  std::printf("state hash: %s\n", hex);
  if (hash != file->driveHash) {
    std::fprintf(stderr, "corvantel: the replay did not come to the recorded drive's state\n");
    return 1;
  }
  return code;
}

}  // namespace app
