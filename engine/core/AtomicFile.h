#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Whole-file replacement a crash cannot tear: the bytes go to "<path>.tmp" in the same
// directory, are flushed to the disk, renamed over the old file, and the directory entry is
// flushed too. Readers see the previous complete file or the new one.
class AtomicFile {
 public:
  // Throws std::system_error naming the failed step; the old file is then left as it was.
  static void Replace(const std::string& path, std::string_view bytes);
  // The whole file, or nothing when it cannot be opened or read (errno tells why).
  static std::optional<std::string> ReadAll(const std::string& path);
};

}  // namespace engine
