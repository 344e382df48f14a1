#pragma once

#include <string>

#include "game/data/EventBests.h"

namespace game {

// The events' file beside the player's other saves: scrambled through Files like them, and a
// file that cannot be read is kept aside untouched, never written over.
class EventSave {
 public:
  static constexpr const char* kFileName = ".MVN_EVT";

  // Reads the file (no file: no bests yet). A damaged file, or one of another version, is
  // logged and kept aside, and the bests start empty.
  EventBests Load();
  // Writes `bests` in the background, unless a damaged file could not be kept aside.
  void Store(const EventBests& bests) const;

  // Where the damaged file went, empty when nothing was kept aside.
  const std::string& keptAside() const { return keptAside_; }

 private:
  std::string keptAside_;
  bool writable_ = true;
};

}  // namespace game
