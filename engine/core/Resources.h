#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Record.h"

namespace engine {

// Read-only data assets by name: the path under "assets/" of a content folder without its
// extension ("LanguageDB/LanguageDatabase" is assets/LanguageDB/LanguageDatabase.json). Content
// folders are searched in order: $CORVANTEL_CONTENT_DIR, <exe dir>/../share/corvantel/content,
// <exe dir>/content, then the source tree's content/; the first that has the asset wins.
// Names with ".." or absolute names are refused (logged, nothing loaded).
class Resources {
 public:
  // Larger than any asset we ship by far: a bigger file is refused before it is read.
  static constexpr std::size_t kMaxAssetBytes = std::size_t{64} * 1024 * 1024;

  // The asset's bytes; nothing (an error logged) when it is missing, unreadable or larger
  // than kMaxAssetBytes.
  static std::optional<std::string> LoadText(std::string_view name);
  // Logs an error and gives nothing when the asset is not valid JSON.
  static std::optional<Json> LoadJson(std::string_view name);
  // A record read from a JSON asset; logs an error and gives nothing when it does not fit.
  template <class T>
  static std::optional<T> Load(std::string_view name) {
    const std::optional<Json> json = LoadJson(name);
    if (!json) return std::nullopt;
    T value{};
    try {
      FromJson(*json, value);
    } catch (const RecordError& error) {
      LogRecordError(name, error);
      return std::nullopt;
    }
    return value;
  }
  static bool Exists(std::string_view name);
  // The file an asset name resolves to.
  static std::optional<std::filesystem::path> Find(std::string_view name);
  // The first content folder that exists (has an "assets" folder); empty when none does.
  static std::string ContentRoot();
  // Every content folder in search order, existing or not.
  static std::vector<std::filesystem::path> SearchRoots();

 private:
  static void LogRecordError(std::string_view name, const RecordError& error);
};

}  // namespace engine
