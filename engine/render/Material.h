#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/math/Color.h"

namespace engine {

class Texture;

// Shader name plus named colour, float and texture properties and material keywords. Shared by
// std::shared_ptr between renderers; a copy (what a renderer's materials() makes) is
// independent, its textures still shared.
class Material {
 public:
  explicit Material(std::string shader = "Default", std::string name = {});

  std::string name;
  std::string shader;  // shader name the desktop renderer looks up

  void SetColor(std::string_view property, Color value);
  // Transparent black when the property was never set.
  Color GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  // 0 when the property was never set.
  float GetFloat(std::string_view property) const;
  void SetTexture(std::string_view property, std::shared_ptr<Texture> value);
  // Null when the property was never set.
  std::shared_ptr<Texture> GetTexture(std::string_view property) const;
  // Set as a property of any of the three kinds.
  bool HasProperty(std::string_view property) const;

  // The main colour ("_Color") and main texture ("_MainTex").
  Color color() const { return GetColor(kColor); }
  void SetColor(Color value) { SetColor(kColor, value); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture(kMainTexture); }

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  // Everything set, for the renderer to upload.
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, std::shared_ptr<Texture>, std::less<>>& textures() const {
    return textures_;
  }
  const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

  static constexpr std::string_view kColor = "_Color";
  static constexpr std::string_view kMainTexture = "_MainTex";

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine
