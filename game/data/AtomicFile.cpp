#include "game/data/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace game {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes on every exit path, so a failed step never leaks the descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now so a failing close (delayed write errors) is reported.
  void Close(const std::string& what) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowErrno(what);
  }

 private:
  int fd_ = -1;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno("write " + path);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void AtomicFile::Replace(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target(path);
  const std::filesystem::path dir =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::filesystem::create_directories(dir);
  // A fixed name per file: a temporary left by a crash is simply overwritten next time.
  const std::string temp = path + ".tmp";
  FileDescriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (file.get() < 0) ThrowErrno("open " + temp);
  try {
    WriteAll(file.get(), bytes, temp);
    if (::fsync(file.get()) != 0) ThrowErrno("fsync " + temp);
    file.Close("close " + temp);
    if (std::rename(temp.c_str(), path.c_str()) != 0) ThrowErrno("rename " + temp);
  } catch (...) {
    std::remove(temp.c_str());
    throw;
  }
  // The rename itself is durable only once the directory entry is on the disk.
  FileDescriptor directory(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) ThrowErrno("open " + dir.string());
  if (::fsync(directory.get()) != 0) ThrowErrno("fsync " + dir.string());
}

std::string AtomicFile::ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open " + path);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Cannot read " + path);
  return bytes;
}

}  // namespace game
