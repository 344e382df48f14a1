/*
 * Takes an exclusive flock on a file in the data directory and keeps it through the open
 * descriptor. The constructor opens the file, tries the lock once and, on success, writes its pid
 * there; on failure it keeps no descriptor and stores a message instead.
 */
#include "engine/core/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace engine {

namespace {

// The pid the holder wrote, for the message; empty when unreadable.
std::string HolderPid(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  // The file may still be empty if the holder has locked it but not yet written its pid.
  if (n <= 0) return {};
  std::string pid(text, static_cast<std::size_t>(n));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\0'))
    pid.pop_back();
  return pid;
}

}  // namespace

DataDirectoryLock::DataDirectoryLock(const std::string& directory) {
  const std::string path = directory + "/" + kFileName;
  // Opened without truncation, since the file may hold the pid of a running holder. Close-on-exec
  // keeps a launched program from inheriting the lock.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem_ = fmt::format("Cannot lock the data directory {}: {} ({})", directory,
                           std::strerror(errno), path);
    return;
  }
  int locked = 0;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // Saved at once, as later calls may overwrite errno.
    const int error = errno;
    if (error == EWOULDBLOCK) {
      takenByAnother_ = true;
      const std::string pid = HolderPid(fd);
      problem_ = fmt::format("The data directory {} is in use by another running instance{}",
                             directory, pid.empty() ? "" : " (pid " + pid + ")");
    } else {
      problem_ =
          fmt::format("Cannot lock the data directory {}: {}", directory, std::strerror(error));
    }
    ::close(fd);
    return;
  }
  fd_ = fd;
  // Only for the refusal message of a second instance; the lock itself is what counts.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first, or a shorter pid would leave digits of a longer one behind it.
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
  }
}

DataDirectoryLock::~DataDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
