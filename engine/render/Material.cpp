/*
 * Stores shader properties by name in one map per kind, plus a set of keywords. Setters insert or
 * overwrite, while getters return a default without adding an entry, so reading never makes
 * HasProperty true. One name can hold a colour, a float and a texture at once.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture.h"

namespace engine {
namespace {

// Searches with the string_view first, so a std::string key is built only when the property is
// new.
template <class Map, class Value>
void Put(Map& map, std::string_view key, Value value) {
  if (auto it = map.find(key); it != map.end()) {
    it->second = std::move(value);
  } else {
    map.emplace(std::string(key), std::move(value));
  }
}

}  // namespace

Material::Material(std::string shader, std::string name)
    : name(std::move(name)), shader(std::move(shader)) {}

void Material::SetColor(std::string_view property, Color value) {
  Put(colors_, property, value);
}

Color Material::GetColor(std::string_view property) const {
  const auto it = colors_.find(property);
  return it != colors_.end() ? it->second : Color::Clear();
}

void Material::SetFloat(std::string_view property, float value) {
  Put(floats_, property, value);
}

float Material::GetFloat(std::string_view property) const {
  const auto it = floats_.find(property);
  return it != floats_.end() ? it->second : 0.0F;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> value) {
  // A null texture is stored too: HasProperty then reports true although GetTexture returns null.
  Put(textures_, property, std::move(value));
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
  const auto it = textures_.find(property);
  return it != textures_.end() ? it->second : nullptr;
}

bool Material::HasProperty(std::string_view property) const {
  return colors_.contains(property) || floats_.contains(property) || textures_.contains(property);
}

void Material::EnableKeyword(std::string_view keyword) {
  keywords_.emplace(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  // Erasing through the iterator reuses the string_view lookup, and a keyword that is not enabled
  // is ignored.
  if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return keywords_.contains(keyword);
}

}  // namespace engine
