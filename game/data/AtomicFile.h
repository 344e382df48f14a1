#pragma once

#include <string>
#include <string_view>

namespace game {

// Whole-file replacement that a crash cannot tear: the bytes go to a temporary file in the
// same directory, are flushed to the disk, and the temporary is renamed over the old file.
// Readers see either the previous complete file or the new one.
class AtomicFile {
 public:
  // Throws std::system_error when any step fails; the old file is then left as it was.
  static void Replace(const std::string& path, std::string_view bytes);
  // The whole file; throws std::runtime_error when it cannot be opened or read.
  static std::string ReadAll(const std::string& path);
};

}  // namespace game
