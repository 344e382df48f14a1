/*
 * Finds the user's music folder and lists the audio files below it. The constructor settles the
 * directory once, asking MusicDirectory when none is given; that tries the environment, then the
 * user-dirs file, then a default. Each retrieveMusicList call walks the disk again, so it sees
 * files added since the last one.
 */
#include "services/MusicRetriever.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace services {

namespace {

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe): main thread
  return home != nullptr ? std::string(home) : std::string();
}

// The value of XDG_MUSIC_DIR in a user-dirs.dirs file: XDG_MUSIC_DIR="$HOME/Music".
std::optional<std::string> ReadUserDirs(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  constexpr std::string_view kKey = "XDG_MUSIC_DIR=";
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    // Comparing from the first non-blank character skips lines where the key is commented out or
    // appears further along.
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    std::string value = line.substr(start + kKey.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // With HOME set to /home/user, "$HOME/Music" loses its first 5 characters and becomes
    // "/home/user/Music".
    if (value.rfind("$HOME", 0) == 0) value = HomeDirectory() + value.substr(5);
    // The first matching line decides: an empty value ends the search and the caller falls back to
    // its default.
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

bool IsAudioFile(const std::filesystem::path& path) {
  static constexpr std::array<std::string_view, 8> kExtensions = {".mp3",  ".ogg", ".oga",  ".wav",
                                                                  ".flac", ".m4a", ".opus", ".aac"};
  std::string ext = path.extension().string();
  // Lower-casing makes "Song.MP3" match ".mp3". The unsigned char matters because tolower is
  // undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

}  // namespace

MusicRetriever::MusicRetriever(std::filesystem::path directory)
    : directory_(directory.empty() ? MusicDirectory() : std::move(directory)) {}

std::filesystem::path MusicRetriever::MusicDirectory() {
  // A variable that is set but empty is treated like an unset one.
  if (const char* env = std::getenv("XDG_MUSIC_DIR");  // NOLINT(concurrency-mt-unsafe)
      env != nullptr && *env != '\0') {
    return env;
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");  // NOLINT(concurrency-mt-unsafe)
  const std::filesystem::path configDir = config != nullptr && *config != '\0'
                                              ? std::filesystem::path(config)
                                              : std::filesystem::path(HomeDirectory()) / ".config";
  if (std::optional<std::string> dir = ReadUserDirs(configDir / "user-dirs.dirs")) return *dir;
  return std::filesystem::path(HomeDirectory()) / "Music";
}

std::vector<std::string> MusicRetriever::retrieveMusicList() const {
  std::error_code error;
  if (!std::filesystem::is_directory(directory_, error)) {
    throw std::runtime_error("Music folder not found: " + directory_.string());
  }
  std::vector<std::string> names;
  const auto options = std::filesystem::directory_options::skip_permission_denied;
  std::filesystem::recursive_directory_iterator it(directory_, options, error);
  if (error)
    throw std::runtime_error("Cannot read " + directory_.string() + ": " + error.message());
  for (const std::filesystem::recursive_directory_iterator end; it != end; it.increment(error)) {
    // An error during the walk ends it and keeps the names found so far, while failing to open the
    // top folder throws.
    if (error) break;
    std::error_code typeError;
    // The separate error code lets an entry whose type cannot be read be skipped without stopping
    // the walk.
    if (it->is_regular_file(typeError) && IsAudioFile(it->path())) {
      names.push_back(std::filesystem::relative(it->path(), directory_, typeError).string());
    }
  }
  // Directory iteration has no specified order, so sorting makes the list repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace services
