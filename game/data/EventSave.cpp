/*
 * Load settles whether Store may write later: a failed read leads to KeepAside, and only a file
 * that stays in place blocks saving. Each Load resets that decision.
 */
#include "game/data/EventSave.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/core/Log.h"
#include "game/data/Files.h"

namespace game {

EventBests EventSave::Load() {
  keptAside_.clear();
  writable_ = true;
  if (!Files::Exits(kFileName)) return EventBests{};
  try {
    EventBests bests = Files::ReadFile<EventBests>(kFileName);
    // Thrown inside the try so that another version takes the same path as a damaged file.
    if (bests.version != EventBests::kVersion) {
      throw std::runtime_error("events file of version " + std::to_string(bests.version) +
                               ", this build reads " + std::to_string(EventBests::kVersion));
    }
    return bests;
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Failed to load\n") + error.what());
  }
  if (std::optional<std::string> moved = Files::KeepAside(kFileName)) {
    keptAside_ = *moved;
  } else if (Files::Exits(kFileName)) {
    writable_ = false;
  }
  return EventBests{};
}

void EventSave::Store(const EventBests& bests) const {
  if (!writable_) {
    engine::Log::Error("Not saving " + Files::GetPath(kFileName) +
                       ": it could not be read nor kept aside, and writing it would lose it");
    return;
  }
  Files::WriteFile(kFileName, bests);
}

}  // namespace game
