#pragma once

#include <string>

namespace engine {

// Holds an advisory lock on a data directory for as long as it lives, so a second game
// instance started on the same data learns so at once instead of racing the first one's
// writes. The lock is flock(2) on "instance.lock" in the directory (holding the holder's pid
// for the message), released by the destructor or when the process ends however it ends.
// Only one holder at a time, whether in another process or in this one.
class DataDirectoryLock {
 public:
  static constexpr const char* kFileName = "instance.lock";

  // Tries once, without waiting; see held() and problem().
  explicit DataDirectoryLock(const std::string& directory);
  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Not held because another holder has it (as opposed to a directory that cannot hold a lock
  // file at all, where the caller may go on without one).
  bool takenByAnother() const { return takenByAnother_; }
  // When not held: one line saying why (another instance has it, or the lock file could not
  // be opened), naming the directory.
  const std::string& problem() const { return problem_; }

 private:
  int fd_ = -1;
  bool takenByAnother_ = false;
  std::string problem_;
};

}  // namespace engine
