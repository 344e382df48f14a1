/*
 * Replaces whole files by way of a temporary beside the destination, reads files back under an
 * optional size cap, and clears out temporaries left by a crash. Replace opens the directory once,
 * then creates, writes, syncs, closes and renames the temporary and finally syncs the directory. A
 * failure up to the rename throws, while a failed directory sync only lowers the result to
 * kNotDurable. Two small owners, one for a descriptor and one for the temporary's name, clean up
 * on early exits. CreateTemporary and IsTemporaryName must agree on the name format, since the
 * cleanup recognises leftovers by it alone.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Any nonzero value makes Replace skip the real directory fsync and report this errno instead; it
// stays in force until 0 is stored.
std::atomic<int> gDirectorySyncFault{0};

[[noreturn]] void ThrowErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

[[noreturn]] void ThrowErrno(const std::string& what) {
  ThrowErrno(errno, what);
}

// Closes on every path out, so a failed step does not leak the descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now so the error of close itself is seen.
  int Close() {
    const int result = ::close(fd_);
    // Cleared even when close fails, because the number may already belong to a file another
    // thread opened, and the destructor must not close that one.
    fd_ = -1;
    return result;
  }

 private:
  int fd_ = -1;
};

// Removes the temporary on every way out except a successful rename.
class TemporaryName {
 public:
  TemporaryName(int directory, std::string name) : directory_(directory), name_(std::move(name)) {}
  ~TemporaryName() {
    if (!name_.empty()) ::unlinkat(directory_, name_.c_str(), 0);
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  const std::string& name() const { return name_; }
  // An empty name tells the destructor there is nothing to unlink, so call this only once the
  // rename has succeeded.
  void Renamed() { name_.clear(); }

 private:
  // Borrowed: the Descriptor owning it must outlive this object, which Replace ensures by
  // declaring that one first.
  int directory_ = -1;
  std::string name_;
};

// Loops because write may accept only part of the data: if 4096 of 10000 bytes go out, the next
// call starts at offset 4096 and asks for 5904. Empty input writes nothing and leaves an empty
// file.
void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno("write " + path);
    done += static_cast<std::size_t>(n);
  }
}

// Creates "<name>.tmp-XXXXXXXX" in `directory`: O_EXCL makes the name ours alone (another
// writer of the same file picks another) and refuses anything already there, a planted link
// included.
std::pair<int, std::string> CreateTemporary(int directory, const std::string& name,
                                            const std::string& shownDirectory) {
  thread_local std::mt19937_64 names{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Padded to 16 lowercase digits, so 255 gives "00000000000000ff"; IsTemporaryName counts on
    // exactly this width and case.
    std::string candidate = fmt::format("{}.tmp-{:016x}", name, names());
    const int fd = ::openat(directory, candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return {fd, std::move(candidate)};
    // Only a name collision is worth another attempt; other errors would just repeat, so they
    // throw at once.
    if (errno != EEXIST) ThrowErrno("create a temporary for " + name + " in " + shownDirectory);
  }
  ThrowErrno(EEXIST, "create a temporary for " + name + " in " + shownDirectory);
}

}  // namespace

AtomicFile::Durability AtomicFile::Replace(const std::string& path, std::string_view bytes) {
  const std::filesystem::path full(path);
  const std::string name = full.filename().string();
  // A path such as "saves/" has an empty filename and names a directory, which cannot be replaced
  // by a file.
  if (name.empty() || name == "." || name == "..") ThrowErrno(EISDIR, "replace " + path);
  std::string directoryPath = full.parent_path().string();
  if (directoryPath.empty()) directoryPath = ".";

  // Everything below is relative to this one descriptor, so the temporary, the rename and the
  // flush all concern the same directory even if its path changes meanwhile.
  const Descriptor directory(::open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) ThrowErrno("open " + directoryPath);

  struct stat existing {};
  // Looks at the entry itself rather than a link's target, since a rename would replace the link.
  // When the lookup fails, as it does for a file that does not exist yet, the replacement goes
  // ahead.
  if (::fstatat(directory.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(existing.st_mode)) {
    ThrowErrno(ELOOP, "replace " + path + ": it is a symbolic link, left as it is");
  }

  auto [fd, temporaryName] = CreateTemporary(directory.get(), name, directoryPath);
  TemporaryName temporary(directory.get(), std::move(temporaryName));
  const std::string shown = (full.parent_path() / temporary.name()).string();
  {
    Descriptor file(fd);
    WriteAll(file.get(), bytes, shown);
    // Has to come before the rename: otherwise the new name could reach the disk ahead of the
    // data, and a power cut would leave an incomplete file under the real name.
    if (::fsync(file.get()) != 0) ThrowErrno("fsync " + shown);
    if (file.Close() != 0) ThrowErrno("close " + shown);
  }
  if (::renameat(directory.get(), temporary.name().c_str(), directory.get(), name.c_str()) != 0) {
    ThrowErrno("rename " + shown + " to " + path);
  }
  temporary.Renamed();

  const int fault = gDirectorySyncFault.load();
  const int synced = fault != 0 ? -1 : ::fsync(directory.get());
  if (synced != 0) {
    const int error = fault != 0 ? fault : errno;
    Log::Warning(
        fmt::format("AtomicFile: {} holds the new content, but flushing {} failed ({}); "
                    "a power cut may still bring back the old file",
                    path, directoryPath, std::strerror(error)));
    // Returned rather than thrown because the rename has already happened and readers see the new
    // content.
    return Durability::kNotDurable;
  }
  return Durability::kDurable;
}

std::optional<std::string> AtomicFile::ReadAll(const std::string& path) {
  return ReadAll(path, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string> AtomicFile::ReadAll(const std::string& path, std::size_t maxBytes) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  struct stat info {};
  // Early refusal from the reported size, for regular files only; pipes and devices give no useful
  // size and are caught in the loop below.
  if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    errno = EFBIG;
    return std::nullopt;
  }
  std::string contents;
  char buffer[16384] = {};
  // The contents never grow past maxBytes, so the subtraction in the check cannot wrap. With a cap
  // of 20000, a first chunk of 16384 leaves room for 3616, and a second chunk of 5000 ends the
  // read with nothing returned; exactly 20000 bytes still pass.
  while (true) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    // A file still growing, or a device or pipe with no size, is held to the cap as well.
    if (static_cast<std::size_t>(n) > maxBytes - contents.size()) {
      errno = EFBIG;
      return std::nullopt;
    }
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  return contents;
}

bool AtomicFile::IsTemporaryName(std::string_view fileName) {
  constexpr std::string_view kMark = ".tmp-";
  constexpr std::size_t kDigits = 16;
  // At least one character must precede the mark: "a.tmp-" plus 16 digits is 22 long, one more
  // than the 21 of the suffix, which puts the mark at index 1.
  if (fileName.size() <= kMark.size() + kDigits) return false;
  const std::size_t mark = fileName.size() - kDigits - kMark.size();
  if (fileName.substr(mark, kMark.size()) != kMark) return false;
  return std::all_of(fileName.end() - kDigits, fileName.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int AtomicFile::RemoveStaleTemporaries(const std::string& directory) {
  std::error_code error;
  int removed = 0;
  // A directory that cannot be opened sets the error and ends the loop at once, giving 0; an error
  // midway keeps the count so far.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsTemporaryName(name)) continue;
    std::error_code typeError;
    // The regular-file test follows links, so a link to a regular file would pass it; the second
    // test is what spares links.
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    std::error_code removeError;
    // False without an error means the file was already gone, which is neither counted nor logged.
    if (std::filesystem::remove(it->path(), removeError)) {
      ++removed;
    } else if (removeError) {
      Log::Warning(fmt::format("AtomicFile: cannot remove the stale temporary {} ({})",
                               it->path().string(), removeError.message()));
    }
  }
  if (removed > 0) {
    Log::Info(fmt::format("AtomicFile: removed {} temporaries an earlier run left in {}", removed,
                          directory));
  }
  return removed;
}

void AtomicFile::FailDirectorySyncForTests(int error) {
  gDirectorySyncFault.store(error);
}

}  // namespace engine
