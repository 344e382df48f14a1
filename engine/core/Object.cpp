#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

// Objects live on the main thread only, so the table needs no lock. The generations live in
// Object itself (inline checks); these are the rest of the table.
struct HandleTable {
  std::vector<std::uint32_t> freeSlots;
  int live = 0;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

Object::Object() {
  HandleTable& t = Table();
  if (!t.freeSlots.empty()) {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(generations_.size());
    generations_.push_back(1);
  }
  generation_ = generations_[slot_];
  ++t.live;
}

Object::~Object() {
  HandleTable& t = Table();
  ++generations_[slot_];
  t.freeSlots.push_back(slot_);
  --t.live;
}

int Object::LiveCount() {
  return Table().live;
}

}  // namespace engine
