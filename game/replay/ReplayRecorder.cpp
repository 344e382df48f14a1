#include "game/replay/ReplayRecorder.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/Clock.h"
#include "engine/core/DataDirectoryLock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "game/data/Files.h"
#include "game/data/PlayerKeySave.h"
#include "game/flow/LoadingScreen.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/TargetManager.h"
#include "game/replay/DriveState.h"
#include "kit/VehicleController.h"
#include "services/DesktopAdOverlay.h"

namespace game {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRotatedPrefix = "drive-";
constexpr const char* kSavedPrefix = "saved-";
constexpr const char* kExtension = ".replay";
// The player's files a drive starts from are a few kilobytes; a data directory holding more
// than this is not copied into every replay.
constexpr std::uintmax_t kMaxDataBytes = std::uintmax_t{4} * 1024 * 1024;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// How the run went, not what the player has: left out of the copy. The device's identity
// and the leaderboard keys (secrets; a replay is sent to the service) stay on the device too.
bool IsRunFile(const std::string& name) {
  return StartsWith(name, "corvantel.log") || name == engine::DataDirectoryLock::kFileName ||
         name == "device-id" || name == PlayerKeySave::kFileName ||
         fs::path(name).extension() == kExtension ||
         name.find(".unreadable-") != std::string::npos ||
         engine::AtomicFile::IsTemporaryName(name);
}

bool LooksLikeJson(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

// The saves and preferences as they are now, written through first.
std::vector<ReplayDataFile> CopyDataFiles(const std::string& directory) {
  Files::Flush();
  engine::Prefs::Save();
  try {
    Files::GenerateKeyword();
  } catch (const std::exception&) {
    // No key: every file is copied as it is.
  }
  std::vector<ReplayDataFile> files;
  std::error_code error;
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(error) || IsRunFile(name)) continue;
    total += entry.file_size(error);
    if (total > kMaxDataBytes) {
      engine::Log::Warning(
          "Replay: the data directory is too large to copy; the drive's replay "
          "starts from what was copied");
      break;
    }
    if (auto bytes = engine::AtomicFile::ReadAll(entry.path().string())) {
      ReplayDataFile data{name, std::move(*bytes), false};
      if (!Files::keyword().empty() && !LooksLikeJson(data.bytes)) {
        try {
          std::string plain = Files::EncryptDecrypt(data.bytes);
          if (LooksLikeJson(plain)) {
            data.bytes = std::move(plain);
            data.scrambled = true;
          }
        } catch (const std::exception&) {
          // Not text at all, so no save of ours: copied as it is.
        }
      }
      files.push_back(std::move(data));
    }
  }
  std::sort(files.begin(), files.end(),
            [](const ReplayDataFile& a, const ReplayDataFile& b) { return a.name < b.name; });
  return files;
}

std::string TimeStamp() {
  const engine::CivilTime t = engine::Clock::ToCivil(engine::Clock::Now());
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// A name in `directory` that no file has yet: "<prefix><time>-<nnn>.replay". The number is
// padded so that by name is by age, also for drives that end within one second.
std::string FreshName(const std::string& directory, const char* prefix) {
  const std::string stem = directory + "/" + prefix + TimeStamp() + "-";
  std::error_code error;
  for (int n = 1;; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", n);
    std::string path = stem + number + kExtension;
    if (!fs::exists(path, error) || n >= 999) return path;
  }
}

}  // namespace

ReplayRecorder::ReplayRecorder() {
  engine::Engine& engine = engine::Engine::Current();
  building_ = engine.sceneBuilding().AddUnownedListener([this](const std::string& scene) {
    if (current_) EndDrive();
    if (scene == kDriveScene) Begin(scene);
  });
  loaded_ = engine::SceneManager::sceneLoaded().AddUnownedListener([this](engine::Scene& scene) {
    if (!current_ || started_ || scene.name() != current_->scene) return;
    // The clock as the scene goes live: the first recorded frame is the next one.
    current_->clock = engine::Engine::Current().CaptureClock();
    current_->clockTicks = engine::Clock::Now();
    current_->utcOffsetTicks = engine::Clock::Now() - engine::Clock::UtcNow();
    started_ = true;
  });
}

ReplayRecorder::~ReplayRecorder() {
  if (engine::Engine::HasCurrent()) {
    engine::Engine::Current().sceneBuilding().RemoveListener(building_);
    engine::SceneManager::sceneLoaded().RemoveListener(loaded_);
  }
}

std::string ReplayRecorder::Directory() const {
  return engine::Platform::persistentDataPath() + "/" + kDirectory;
}

void ReplayRecorder::Begin(const std::string& scene) {
  ReplayFile file;
  file.buildVersion = ReplayFile::ThisBuild();
  file.scene = scene;
  file.screenWidth = engine::Platform::screen().width;
  file.screenHeight = engine::Platform::screen().height;
  // Before the builder draws anything from it.
  file.loadingScreen = engine::FindObjectOfType<LoadingScreen>() != nullptr;
  file.spawnPoint = SceneProps::spawnPoint;
  file.randomState = engine::Random::SaveState();
  file.dataFiles = CopyDataFiles(engine::Platform::persistentDataPath());
  current_ = std::move(file);
  started_ = false;
}

void ReplayRecorder::OnFrameStart() {
  frameQuality_ = engine::Platform::qualityLevel();
  pending_ = current_.has_value() && started_;
}

ReplayFrame ReplayRecorder::CurrentFrame() const {
  ReplayFrame frame;
  frame.seconds = engine::Time::unscaledDeltaTime();
  frame.quality = frameQuality_;
  frame.input = engine::Engine::Current().Module<engine::InputModule>().currentSample();
  if (services::DesktopAdOverlay::shownCount() > 0) {
    // The ad took these taps; a replay has no ad to take them, so the game never sees them.
    frame.input.mouseButtons.reset();
    frame.input.mouseButtonsTapped.reset();
    frame.input.touches.clear();
    frame.input.touchesTapped.clear();
  }
  return frame;
}

void ReplayRecorder::OnUpdate() {
  if (!current_ || !started_) return;
  // Packed as it comes: a few bytes a frame, however long the drive.
  current_->AppendFrame(CurrentFrame());
  pending_ = false;
}

std::string ReplayRecorder::Snapshot(std::size_t* frames) const {
  if (frames != nullptr) *frames = 0;
  if (!current_ || !started_) return {};
  ReplayFile copy = *current_;
  // Called from the frame's components (an event finishing in its Update), this frame is not
  // packed yet; it is the one the drive's state belongs to, so it goes in.
  const engine::FramePhase phase = engine::Engine::Current().phase();
  if (pending_ && phase != engine::FramePhase::kIdle &&
      phase != engine::FramePhase::kMainThreadQueue) {
    copy.AppendFrame(CurrentFrame());
  }
  if (copy.frameCount() == 0) return {};
  copy.driveHash = DriveState::Hash();
  if (TargetManager* targets = TargetManager::instance();
      targets != nullptr && targets->target.Get() != nullptr) {
    copy.car = targets->target->gameObject().name;
  }
  if (frames != nullptr) *frames = copy.frameCount();
  return copy.Encode();
}

void ReplayRecorder::OnShutdown() {
  // The scenes are gone: a state hash now would not be the drive's.
  if (current_ && started_) engine::Log::Warning("Replay: the drive ended with the game unsaved");
  current_.reset();
}

std::vector<std::string> ReplayRecorder::RotatedFiles(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && StartsWith(name, kRotatedPrefix) &&
        entry.path().extension() == kExtension) {
      files.push_back(entry.path().string());
    }
  }
  // The names carry the time they were written: by name is by age.
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReplayRecorder::SaveNow() {
  if (!current_ || !started_) {
    engine::Log::Warning("Replay: no drive is being recorded");
    return {};
  }
  std::error_code error;
  fs::create_directories(Directory(), error);
  ReplayFile copy = *current_;
  copy.driveHash = DriveState::Hash();
  const std::string path = FreshName(Directory(), kSavedPrefix);
  std::string why;
  if (!copy.Save(path, why)) {
    engine::Log::Error("Replay: could not keep the drive: " + why);
    return {};
  }
  engine::Log::Info("Replay: drive kept as " + path);
  return path;
}

void ReplayRecorder::EndDrive() {
  if (!current_) return;
  ReplayFile file = std::move(*current_);
  current_.reset();
  if (!started_ || file.frameCount() == 0) return;
  started_ = false;
  file.driveHash = DriveState::Hash();
  if (TargetManager* targets = TargetManager::instance();
      targets != nullptr && targets->target.Get() != nullptr) {
    file.car = targets->target->gameObject().name;
  }
  std::string written;
  std::error_code error;
  fs::create_directories(Directory(), error);
  const std::string path = FreshName(Directory(), kRotatedPrefix);
  std::string why;
  if (file.Save(path, why)) {
    written = path;
    std::vector<std::string> rotated = RotatedFiles(Directory());
    for (std::size_t i = 0; i + static_cast<std::size_t>(std::max(keep, 1)) < rotated.size(); ++i)
      fs::remove(rotated[i], error);
  } else {
    engine::Log::Warning("Replay: the drive's replay could not be written: " + why);
  }
  if (!alsoWriteTo.empty() && !file.Save(alsoWriteTo, why)) {
    engine::Log::Error("Replay: could not write " + alsoWriteTo + ": " + why);
  }
  if (onDriveEnded) onDriveEnded(file.driveHash, written);
}

}  // namespace game
