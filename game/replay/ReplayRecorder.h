#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/EngineModule.h"
#include "engine/core/Event.h"
#include "game/replay/ReplayFile.h"

namespace game {

// Records every drive: from the moment the city begins to build until another scene does (or
// the game quits), the frames' inputs, into "replays/" of the data directory. The newest
// `keep` recordings stay; a drive kept by the player (Save) is a file of its own that is never
// rotated away. Install it with engine.Module<ReplayRecorder>() before the drive's scene loads.
class ReplayRecorder final : public engine::EngineModule {
 public:
  static constexpr int kKeep = 10;
  static constexpr const char* kDirectory = "replays";
  static constexpr const char* kDriveScene = "Gameplay";

  ReplayRecorder();
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  int keep = kKeep;
  // Also written there when a drive ends (the demo's --replay-out); empty: none.
  std::string alsoWriteTo;
  // Called with each finished drive's state hash (and its file name, empty if not written).
  std::function<void(std::uint64_t hash, const std::string& path)> onDriveEnded;

  bool recording() const { return current_.has_value(); }
  int framesRecorded() const { return current_ ? static_cast<int>(current_->frameCount()) : 0; }
  // Keeps the drive so far under a name of its own ("saved-<time>.replay"); returns its path,
  // or empty (with a logged reason) when no drive is being recorded or it cannot be written.
  std::string SaveNow();
  // The drive so far as replay file bytes, without ending it: every frame up to and including
  // the one being stepped now, and the drive's state hash as it is now (what an event's
  // leaderboard entry carries). Empty when no drive is being recorded. `frames`, if given, gets
  // the number of frames in it.
  std::string Snapshot(std::size_t* frames = nullptr) const;

  // Ends the drive being recorded and writes it, as leaving the city does. The game calls it
  // before the engine shuts down: the drive's state is gone by the modules' shutdown.
  void EndDrive();

  // The data directory's replays, oldest first (rotated ones only).
  static std::vector<std::string> RotatedFiles(const std::string& directory);

  void OnFrameStart() override;
  void OnUpdate() override;
  void OnShutdown() override;

 private:
  void Begin(const std::string& scene);
  std::string Directory() const;
  ReplayFrame CurrentFrame() const;

  engine::ListenerId building_ = 0;
  engine::ListenerId loaded_ = 0;
  std::optional<ReplayFile> current_;
  bool started_ = false;  // the scene is live: frames from the next one on are the drive's
  int frameQuality_ = 0;  // the level as this frame began
  bool pending_ = false;  // this frame is the drive's and OnUpdate has not packed it yet
};

}  // namespace game
