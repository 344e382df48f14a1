/*
 * Resolves an asset name to a file by trying the content roots in order, then reads and parses it.
 * LoadJson builds on LoadText, which builds on Find, and the step that fails writes the log line
 * while its callers just pass the empty result on. Nothing is cached: a lookup rebuilds the root
 * list and checks the disk again.
 */
#include "engine/core/Resources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Follows the Linux link to the running binary, so the result does not depend on the working
// directory. On failure the two roots based on it are left out.
std::optional<fs::path> ExecutableDirectory() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

// The ".." test is a plain substring search, so a harmless-looking "a..b" is refused as well. An
// embedded NUL would cut the path short in system calls.
bool IsAcceptableName(std::string_view name) {
  return !name.empty() && name.front() != '/' && name.find("..") == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string Quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

// "<stem>.<ext>" with exactly one extension.
bool IsStemWithOneExtension(const std::string& fileName, const std::string& stem) {
  // Needs at least one character after the dot. For stem "map", "map.png" matches, while "map.",
  // "mapping.png" and "map.tar.gz" do not.
  if (fileName.size() <= stem.size() + 1 || !fileName.starts_with(stem)) return false;
  if (fileName[stem.size()] != '.') return false;
  return fileName.find('.', stem.size() + 1) == std::string::npos;
}

std::optional<fs::path> FindInRoot(const fs::path& root, const fs::path& relative) {
  const fs::path directory = root / "assets" / relative.parent_path();
  const std::string stem = relative.filename().string();
  // A name ending in a slash has no file part and finds nothing.
  if (stem.empty()) return std::nullopt;
  std::error_code error;
  // JSON wins over other extensions without a directory scan. The suffix is appended, so a stem
  // with a dot, "a.b", looks for "a.b.json".
  const fs::path preferred = directory / (stem + ".json");
  if (fs::is_regular_file(preferred, error)) return preferred;
  std::vector<fs::path> matches;
  // The error-code overloads make a missing or unreadable directory end the loop instead of
  // throwing.
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string fileName = it->path().filename().string();
    if (IsStemWithOneExtension(fileName, stem) && it->is_regular_file(error)) {
      matches.push_back(it->path());
    }
  }
  if (matches.empty()) return std::nullopt;
  // Directory order is arbitrary; pick the same file every run.
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::vector<fs::path> Resources::SearchRoots() {
  std::vector<fs::path> roots;
  const char* contentDir = std::getenv("CORVANTEL_CONTENT_DIR");
  // A variable set to an empty string counts as unset.
  if (contentDir != nullptr && *contentDir != '\0') roots.emplace_back(contentDir);
  if (const std::optional<fs::path> exeDir = ExecutableDirectory()) {
    // Normalised as text only, folding "bin/../share" into "share" without touching the disk.
    roots.push_back((*exeDir / ".." / "share" / "corvantel" / "content").lexically_normal());
    roots.push_back(*exeDir / "content");
  }
  roots.push_back(fs::path(CORVANTEL_SOURCE_DIR) / "content");
  return roots;
}

std::string Resources::ContentRoot() {
  for (const fs::path& root : SearchRoots()) {
    std::error_code error;
    // Looks only for the folder; Find may still take a given asset from a later root.
    if (fs::is_directory(root / "assets", error)) return root.string();
  }
  return {};
}

std::optional<fs::path> Resources::Find(std::string_view name) {
  if (!IsAcceptableName(name)) {
    Log::Error("Resources: refused asset name " + Quoted(name) +
               " (names are relative to assets/ and may not contain \"..\")");
    return std::nullopt;
  }
  const fs::path relative(name);
  for (const fs::path& root : SearchRoots()) {
    // Root order outranks extension: a ".png" in an earlier root is chosen over a ".json" in a
    // later one.
    if (std::optional<fs::path> found = FindInRoot(root, relative)) return found;
  }
  return std::nullopt;
}

bool Resources::Exists(std::string_view name) {
  return Find(name).has_value();
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
  const std::optional<fs::path> path = Find(name);
  if (!path) {
    // Find has already logged a refused name, so only a genuine miss is reported here.
    if (IsAcceptableName(name)) Log::Warning("Resources: asset " + Quoted(name) + " not found");
    return std::nullopt;
  }
  // Cleared so that an EFBIG left by an earlier call is not mistaken for the cause of this
  // failure.
  errno = 0;
  std::optional<std::string> text = AtomicFile::ReadAll(path->string(), kMaxAssetBytes);
  if (!text && errno == EFBIG) {
    Log::Error("Resources: asset " + Quoted(name) + " is larger than " +
               std::to_string(kMaxAssetBytes / (std::size_t{1024} * 1024)) + " MB; not loaded");
  } else if (!text) {
    Log::Error("Resources: cannot read " + path->string());
  }
  return text;
}

std::optional<Json> Resources::LoadJson(std::string_view name) {
  const std::optional<std::string> text = LoadText(name);
  if (!text) return std::nullopt;
  try {
    return ParseJsonText(*text);
  } catch (const RecordError& error) {
    Log::Error("Resources: asset " + Quoted(name) + " is not valid JSON: " + error.what());
    return std::nullopt;
  }
}

void Resources::LogRecordError(std::string_view name, const RecordError& error) {
  Log::Error("Resources: asset " + Quoted(name) + " does not fit its record: " + error.what());
}

}  // namespace engine
