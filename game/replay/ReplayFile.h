#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputSample.h"

namespace game {

// One frame of a recorded drive: the real seconds it was stepped by, the graphics level it ran
// at (the traffic's density follows it) and what the input backend reported at its start.
struct ReplayFrame {
  float seconds = 0.0F;
  int quality = 0;
  engine::InputSample input;
};

// A drive as a file: everything its simulation started from (the random generator, the game
// clock, the player's saved files and preferences, the screen the taps were made on) and the
// inputs of every frame. The simulation is the same arithmetic on every build, so stepping these
// frames again gives the same drive; `driveHash` is what the recording's drive ended at.
// One of the player's files as the drive began. Save files are kept unscrambled: their key is
// the recording machine's, which a replay must not carry; playback scrambles them afresh.
struct ReplayDataFile {
  std::string name;
  std::string bytes;
  bool scrambled = false;  // a save file, stored here as its plain text
};

struct ReplayFile {
  static constexpr std::uint32_t kFormat = 2;  // 2: the spawn point
  static constexpr std::size_t kMaxBytes = std::size_t{64} * 1024 * 1024;

  std::string buildVersion;         // the game build that recorded it; others refuse it
  std::string scene;                // the scene the drive ran in
  std::string car;                  // the player's car model, for the viewer's title
  bool loadingScreen = false;       // the menu's loading screen was there (the drive came from it)
  int spawnPoint = 0;               // where in the city the drive began, as the menu chose
  std::int64_t clockTicks = 0;      // the game's wall clock (local ticks) at the start
  std::int64_t utcOffsetTicks = 0;  // local minus UTC then
  int screenWidth = 0;              // pixels the recorded pointer positions are in
  int screenHeight = 0;
  std::string randomState;  // engine::Random's state as the scene began to build
  engine::Engine::ClockState clock;
  std::vector<ReplayDataFile> dataFiles;
  // The frames, as read from a file. A recording appends packed ones instead (AppendFrame);
  // a file has one or the other.
  std::vector<ReplayFrame> frames;
  std::uint64_t driveHash = 0;

  // Packs `frame` after those appended before (what differs from the last one only).
  void AppendFrame(const ReplayFrame& frame);
  std::size_t frameCount() const { return packedCount_ > 0 ? packedCount_ : frames.size(); }

  // The build this program is; recorded into new files and compared on playback.
  static std::string ThisBuild();

  std::string Encode() const;
  // The file's contents, or nothing with the reason in `error`: not a replay, damaged or cut
  // short, a newer format, or (unless `anyBuild`) recorded by another build of the game.
  static std::optional<ReplayFile> Decode(const std::string& bytes, std::string& error,
                                          bool anyBuild = false);
  static std::optional<ReplayFile> Load(const std::string& path, std::string& error,
                                        bool anyBuild = false);
  // Atomically, as the saves are written.
  bool Save(const std::string& path, std::string& error) const;

  // Game seconds the frames cover (real seconds, as the game clock ran 1:1).
  double Seconds() const;

 private:
  std::string packed_;
  std::size_t packedCount_ = 0;
  engine::InputSample packedLast_;
};

}  // namespace game
