#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/math/Vector2.h"
#include "engine/render/Texture.h"

namespace engine {

// Edges of a sprite that a sliced image keeps at their size, in pixels.
struct SpriteBorder {
  float left = 0.0F;
  float bottom = 0.0F;
  float right = 0.0F;
  float top = 0.0F;
};

// An image the UI shows: its name (the asset it comes from), size and, once the renderer has
// loaded it, the texture it lives in. A sprite made at run time (an avatar, a car thumbnail)
// carries its texture's pixels instead, and the renderer uploads those rather than load a file.
struct Sprite {
  Sprite() = default;
  Sprite(std::string name, Vector2 size, std::optional<int> textureId = std::nullopt,
         SpriteBorder border = {})
      : name(std::move(name)), size(size), textureId(textureId), border(border) {}
  // The whole of a texture made at run time (Texture::LoadPng, Texture::FromPixels); a null
  // texture gives an empty sprite.
  explicit Sprite(std::shared_ptr<const Texture> texture, SpriteBorder border = {})
      : border(border) {
    if (!texture) return;
    name = texture->name;
    size = {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    this->texture = std::move(texture);
  }

  std::string name;
  Vector2 size;                  // pixels
  std::optional<int> textureId;  // set by the renderer
  SpriteBorder border;           // for sliced images
  // Pixels made at run time; null for sprites of asset files.
  std::shared_ptr<const Texture> texture;
};

}  // namespace engine
