#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

// One of the engine's component lists, in creation order. A destroyed component leaves it in
// O(1): its entry (found through the component's index for this list) turns null and is
// counted in `holes`; the next walk of the list, or a compaction once holes pile up, drops it.
struct ComponentList {
  // The lists: every component, then one per per-frame hook holding only the components whose
  // class overrides that hook, so a component with none of them costs nothing per frame.
  enum Id : std::uint8_t { kAll, kFixedUpdate, kUpdate, kLateUpdate, kCount };

  std::vector<Component*> items;
  std::size_t holes = 0;
};

}  // namespace engine
