#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Shader state shared by every material: global keywords and global textures by name. Settings
// code writes them; the render model reads them when it draws. Safe to call from any thread.
class ShaderGlobals {
 public:
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static bool IsKeywordEnabled(std::string_view keyword);
  // The enabled keywords, sorted.
  static std::vector<std::string> EnabledKeywords();

  // Binds a texture (by its asset name or an opaque renderer id) to a global property name; an
  // empty texture name clears the binding.
  static void SetGlobalTexture(std::string_view property, std::string_view texture);
  static std::optional<std::string> GetGlobalTexture(std::string_view property);

  static void ResetForTests();
};

}  // namespace engine
