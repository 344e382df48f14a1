#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

// Objects live on the main thread only, so the table needs no lock.
struct HandleTable {
  std::vector<std::uint32_t> generations;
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
    slot_ = static_cast<std::uint32_t>(t.generations.size());
    t.generations.push_back(1);
  }
  generation_ = t.generations[slot_];
  ++t.live;
}

Object::~Object() {
  HandleTable& t = Table();
  ++t.generations[slot_];
  t.freeSlots.push_back(slot_);
  --t.live;
}

bool Object::IsAlive(std::uint32_t slot, std::uint32_t generation) {
  const HandleTable& t = Table();
  return generation != 0 && slot < t.generations.size() && t.generations[slot] == generation;
}

int Object::LiveCount() {
  return Table().live;
}

}  // namespace engine
