/*
 * Keeps one process-wide set of shader keywords and one map of texture bindings behind a single
 * mutex. Each public call holds the lock for its whole length, and queries return copies, so
 * results stay valid after later changes. Two calls in a row are not atomic together.
 */
#include "engine/core/ShaderGlobals.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace engine {

namespace {

struct GlobalsState {
  std::mutex mutex;
  // std::less<> lets find take a string_view without building a std::string.
  std::set<std::string, std::less<>> keywords;
  std::map<std::string, std::string, std::less<>> textures;
};

GlobalsState& State() {
  // Built on first use, which the language makes thread-safe and independent of static
  // initialization order.
  static GlobalsState state;
  return state;
}

}  // namespace

void ShaderGlobals::EnableKeyword(std::string_view keyword) {
  GlobalsState& s = State();
  const std::lock_guard lock(s.mutex);
  // Enabling is not counted: after two enables, one DisableKeyword turns the keyword off.
  s.keywords.emplace(keyword);
}

void ShaderGlobals::DisableKeyword(std::string_view keyword) {
  GlobalsState& s = State();
  const std::lock_guard lock(s.mutex);
  const auto it = s.keywords.find(keyword);
  if (it != s.keywords.end()) s.keywords.erase(it);
}

bool ShaderGlobals::IsKeywordEnabled(std::string_view keyword) {
  GlobalsState& s = State();
  const std::lock_guard lock(s.mutex);
  return s.keywords.find(keyword) != s.keywords.end();
}

std::vector<std::string> ShaderGlobals::EnabledKeywords() {
  GlobalsState& s = State();
  const std::lock_guard lock(s.mutex);
  return {s.keywords.begin(), s.keywords.end()};
}

void ShaderGlobals::SetGlobalTexture(std::string_view property, std::string_view texture) {
  GlobalsState& s = State();
  const std::lock_guard lock(s.mutex);
  const auto it = s.textures.find(property);
  // An empty name removes the binding, so GetGlobalTexture then gives nullopt rather than an empty
  // string.
  if (texture.empty()) {
    if (it != s.textures.end()) s.textures.erase(it);
  } else if (it != s.textures.end()) {
    it->second = std::string(texture);
  } else {
    s.textures.emplace(property, texture);
  }
}

std::optional<std::string> ShaderGlobals::GetGlobalTexture(std::string_view property) {
  GlobalsState& s = State();
  const std::lock_guard lock(s.mutex);
  const auto it = s.textures.find(property);
  if (it == s.textures.end()) return std::nullopt;
  return it->second;
}

void ShaderGlobals::ResetForTests() {
  GlobalsState& s = State();
  const std::lock_guard lock(s.mutex);
  s.keywords.clear();
  s.textures.clear();
}

}  // namespace engine
