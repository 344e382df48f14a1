#pragma once

#include <string>
#include <string_view>

namespace engine {

// The key-value preference store: typed int, float and string values kept in "prefs.json" in
// the data directory. Loaded on first use; changes are written by FlushIfDirty (the frame loop
// calls it at the end of each frame and at shutdown) or at once by Save. Each write replaces
// the file atomically, so a crash leaves the previous or the new file, never a torn one.
// Reading a key as another type than it was stored with gives the default.
// A file that exists but could not be read at first use (out of descriptors, an I/O error) is
// never overwritten blindly: the first write reads it again and keeps its values under the
// ones set since, or else renames it to "prefs.json.unreadable-<unix seconds>" with an error
// in the log. A "prefs.json" that is a symbolic link is read through but never replaced
// (AtomicFile refuses it): saves fail with an error and the values stay in memory.
// Safe to call from any thread.
class Prefs {
 public:
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0F);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  // True when the key holds a value of any type.
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the file now; false (and an error in the log) when it cannot be written, in which
  // case the values stay in memory.
  static bool Save();
  // Writes only when something changed since the last write. After a failed write it waits for
  // the next change before trying again, so an unwritable directory does not cost every frame.
  static void FlushIfDirty();

  // Where the store lives: "prefs.json" under Platform::persistentDataPath().
  static std::string FilePath();
  // Drops the in-memory state without writing; the next use reloads from the data directory.
  static void ResetForTests();
};

}  // namespace engine
