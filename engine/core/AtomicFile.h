#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Whole-file replacement a crash cannot tear: the bytes go to a temporary file of a unique
// name in the same directory (created afresh, never through a link), are flushed to the disk,
// renamed over the old file, and the directory entry is flushed too. Readers see the previous
// complete file or the new one, even with two writers of one path at once.
//
// A destination that is a symbolic link is refused rather than replaced or written through:
// the link and the file it points to are left as they were. Every failed write removes its
// temporary file, so a full disk does not fill up further with leftovers.
class AtomicFile {
 public:
  // How far the new content got once it is in place.
  enum class Durability {
    kDurable,     // renamed and the directory entry flushed
    kNotDurable,  // renamed (readers see the new content) but flushing the directory failed,
                  // so a power cut may still bring back the old file; logged as a warning
  };

  // Throws std::system_error naming the failed step when the new content is not in place; the
  // old file is then left as it was.
  static Durability Replace(const std::string& path, std::string_view bytes);
  // The whole file, or nothing when it cannot be opened or read (errno tells why).
  static std::optional<std::string> ReadAll(const std::string& path);
  // The same, refusing a file of more than `maxBytes` before its content is read (errno is
  // then EFBIG), so a huge or endless file cannot take the memory and the time of a load.
  static std::optional<std::string> ReadAll(const std::string& path, std::size_t maxBytes);

  // Whether a directory entry is a temporary that Replace left behind ("<name>.tmp-" and 16
  // hexadecimal digits): a crash between creating and renaming it.
  static bool IsTemporaryName(std::string_view fileName);
  // Removes the temporaries Replace left in `directory` (regular files only, links and
  // folders are left alone) and gives how many went. Only safe while no writer can be
  // running there: call it under the data directory's instance lock, before any save.
  static int RemoveStaleTemporaries(const std::string& directory);

  // Makes the directory flush after the rename fail with `error` (0 turns it off again), so
  // tests can see that case, which no real file system gives on demand.
  static void FailDirectorySyncForTests(int error);
};

}  // namespace engine
