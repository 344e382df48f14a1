#pragma once

#include <optional>
#include <string>

#include "engine/core/math/Vector2.h"

namespace engine {

// An image the UI shows: its name (the asset it comes from), size and, once the renderer has
// loaded it, the texture it lives in.
struct Sprite {
  std::string name;
  Vector2 size;                  // pixels
  std::optional<int> textureId;  // set by the renderer
};

}  // namespace engine
