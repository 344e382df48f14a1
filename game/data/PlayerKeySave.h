#pragma once

#include <string>

#include "game/data/PlayerKeys.h"

namespace game {

// The leaderboard keys' file beside the other saves, scrambled through Files like them. A
// damaged file is kept aside untouched, never written over; it is left out of replays (a
// replay travels to the service and stays on the disk unscrambled).
class PlayerKeySave {
 public:
  static constexpr const char* kFileName = ".MVN_KEY";

  // Reads the file (no file: no keys). A damaged file, or one of another version, is logged
  // (never its contents) and kept aside, and the keys start empty.
  PlayerKeys Load();
  // Writes `keys` in the background, unless a damaged file could not be kept aside.
  void Store(const PlayerKeys& keys) const;

  const std::string& keptAside() const { return keptAside_; }

 private:
  std::string keptAside_;
  bool writable_ = true;
};

}  // namespace game
