#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/core/math/Vector2.h"

namespace engine {

// Edges of a sprite that a sliced image keeps at their size, in pixels.
struct SpriteBorder {
  float left = 0.0F;
  float bottom = 0.0F;
  float right = 0.0F;
  float top = 0.0F;
};

// An image the UI shows: its name (the asset it comes from), size and, once the renderer has
// loaded it, the texture it lives in.
struct Sprite {
  Sprite() = default;
  Sprite(std::string name, Vector2 size, std::optional<int> textureId = std::nullopt,
         SpriteBorder border = {})
      : name(std::move(name)), size(size), textureId(textureId), border(border) {}

  std::string name;
  Vector2 size;                  // pixels
  std::optional<int> textureId;  // set by the renderer
  SpriteBorder border;           // for sliced images
};

}  // namespace engine
