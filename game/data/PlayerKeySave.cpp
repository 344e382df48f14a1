/*
 * Loads and stores the key list, with `writable_` carrying the outcome of a failed Load over to
 * Store. A missing file leaves writing allowed, so the first Store creates it.
 */
#include "game/data/PlayerKeySave.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/core/Log.h"
#include "game/data/Files.h"

namespace game {

PlayerKeys PlayerKeySave::Load() {
  keptAside_.clear();
  writable_ = true;
  if (!Files::Exits(kFileName)) return PlayerKeys{};
  try {
    PlayerKeys keys = Files::ReadFile<PlayerKeys>(kFileName);
    // A version mismatch joins the unreadable case below, whose log line leaves out this message
    // too.
    if (keys.version != PlayerKeys::kVersion) {
      throw std::runtime_error("keys file of version " + std::to_string(keys.version) +
                               ", this build reads " + std::to_string(PlayerKeys::kVersion));
    }
    return keys;
  } catch (const std::exception&) {
    // Not the reason's text: a parser quotes what it last read, which may be a key.
    engine::Log::Error("Failed to load\n" + Files::GetPath(kFileName) +
                       ": the leaderboard keys cannot be read");
  }
  // Moving the file frees its name for the next Store. If the move fails and the file remains,
  // Store refuses until another Load resets the flag.
  if (std::optional<std::string> moved = Files::KeepAside(kFileName)) {
    keptAside_ = *moved;
  } else if (Files::Exits(kFileName)) {
    writable_ = false;
  }
  return PlayerKeys{};
}

void PlayerKeySave::Store(const PlayerKeys& keys) const {
  if (!writable_) {
    engine::Log::Error("Not saving " + Files::GetPath(kFileName) +
                       ": it could not be read nor kept aside, and writing it would lose it");
    return;
  }
  Files::WriteFile(kFileName, keys);
}

}  // namespace game
