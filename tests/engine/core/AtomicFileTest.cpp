/*
 * Tests replacing a file as one step: a reader finds either the old or the new content, and a
 * failed write leaves the old file and no temporary behind. Each test works in its own temporary
 * folder and compares file contents and the folder's listing. The cases cover competing threads,
 * symbolic links, a directory flush made to fail and a disk that really runs full.
 */
#include "engine/core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::AtomicFile;

// A file that cannot be opened reads as "", so a comparison with expected text also catches a
// missing one.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFileTest, TwoWritersOfOneFileNeverShowAReaderAnEmptyOrMixedFile) {
  const testing_support::TempDir dir;
  const std::string path = (dir.path() / "save.json").string();
  // The two contents differ in length and letter, so a cut or mixed file equals neither.
  const std::string first(40000, 'a');
  const std::string second(30000, 'b');
  // Written before the threads start, so the reader has no moment at which a missing file would be
  // right.
  AtomicFile::Replace(path, first);

  std::atomic<int> writersLeft{2};
  std::atomic<int> failures{0};
  const auto writer = [&](const std::string& content) {
    for (int i = 0; i < 400; ++i) {
      try {
        AtomicFile::Replace(path, content);
      } catch (const std::system_error&) {
        ++failures;
      }
    }
    --writersLeft;
  };
  std::thread a(writer, first);
  std::thread b(writer, second);
  int reads = 0;
  int bad = 0;
  while (writersLeft.load() > 0) {
    const std::optional<std::string> seen = AtomicFile::ReadAll(path);
    ++reads;
    // A missing file comes back as an empty optional and counts as bad, like wrong content.
    if (!seen || (*seen != first && *seen != second)) ++bad;
  }
  a.join();
  b.join();
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  EXPECT_EQ(failures.load(), 0);
  // After 800 replacements by the two writers, the file itself must be the only entry left.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save.json"}) << "temporaries left";
}

TEST(AtomicFileTest, LinksAreNeverWrittenThrough) {
  const testing_support::TempDir dir;
  const fs::path victim = dir.path() / "victim.txt";
  std::ofstream(victim) << "precious";

  // A link planted where the old fixed temporary name was.
  const fs::path prefs = dir.path() / "prefs.json";
  fs::create_symlink(victim, dir.path() / "prefs.json.tmp");
  AtomicFile::Replace(prefs.string(), "{}");
  EXPECT_EQ(ReadFile(prefs), "{}");
  EXPECT_FALSE(fs::is_symlink(prefs));
  EXPECT_EQ(ReadFile(victim), "precious");

  // A destination that is itself a link is refused, link and target left alone.
  const fs::path linked = dir.path() / "linked.json";
  fs::create_symlink(victim, linked);
  // Caught by hand because the error code and message are checked as well as the type.
  try {
    AtomicFile::Replace(linked.string(), "overwritten");
    ADD_FAILURE() << "replaced a symbolic link";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ELOOP);
    EXPECT_NE(std::string(error.what()).find("symbolic link"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_EQ(ReadFile(victim), "precious");
}

TEST(AtomicFileTest, AFailedDirectoryFlushReportsTheNewContentAsInPlaceButNotDurable) {
  const testing_support::TempDir dir;
  const engine::LogCapture log;
  const std::string path = (dir.path() / "prefs.json").string();
  AtomicFile::Replace(path, "old");

  // Makes the directory flush fail with this error until it is set back to 0 below. The setting is
  // static, so leaving it on would affect later calls.
  AtomicFile::FailDirectorySyncForTests(EIO);
  // Starts as the opposite of the expected answer, so the check passes only if the call returned a
  // value.
  AtomicFile::Durability durability = AtomicFile::Durability::kDurable;
  EXPECT_NO_THROW(durability = AtomicFile::Replace(path, "new"));
  AtomicFile::FailDirectorySyncForTests(0);
  EXPECT_EQ(durability, AtomicFile::Durability::kNotDurable);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning, "holds the new content"));

  EXPECT_EQ(AtomicFile::Replace(path, "newer"), AtomicFile::Durability::kDurable);
}

// A tiny tmpfs, so writes run out of space for real.
class FullDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    // Mounting needs privileges the test run may lack, in which case the test is skipped.
    if (::mount("tmpfs", mountPoint_.str().c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "mounting a 64 KiB tmpfs needs root (" << std::strerror(errno) << ")";
    }
    // Set only after a successful mount, so a skipped run does not try to unmount.
    mounted_ = true;
  }
  void TearDown() override {
    // Unmounted here, before the folder member is destroyed and its directory removed. MNT_DETACH
    // takes the mount out of the tree even if something still uses it.
    if (mounted_) ::umount2(mountPoint_.str().c_str(), MNT_DETACH);
  }

  testing_support::TempDir mountPoint_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, AWriteThatDoesNotFitLeavesNoTemporaryAndTheNextWriteStillFits) {
  const fs::path prefs = mountPoint_.path() / "prefs.json";
  AtomicFile::Replace(prefs.string(), "{\"quality\":2}");

  // 100 KiB cannot fit on a 64 KiB disk, so the write fails partway with the old file still in
  // place.
  EXPECT_THROW(AtomicFile::Replace(prefs.string(), std::string(std::size_t{100} * 1024, 'x')),
               std::system_error);
  EXPECT_EQ(Names(mountPoint_.path()), std::vector<std::string>{"prefs.json"});
  EXPECT_EQ(ReadFile(prefs), "{\"quality\":2}");

  const fs::path save = mountPoint_.path() / "slot1.sav";
  // 40 KiB fits only if the space taken by the failed write has been given back.
  EXPECT_NO_THROW(AtomicFile::Replace(save.string(), std::string(std::size_t{40} * 1024, 's')));
  EXPECT_EQ(fs::file_size(save), 40U * 1024);
}

}  // namespace
