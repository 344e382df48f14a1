#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Prefab.h"

namespace game {

// The templates of networked objects, in the same order on every client: a template's
// position here is the template index that ADD_OBJECT carries.
class ServerObjects {
 public:
  std::vector<engine::Prefab> list;

  // Position of the template (matched by name) in `list`; -1 when it is not there.
  std::int32_t GetIndex(const engine::Prefab& objectTemplate) const;
};

}  // namespace game
