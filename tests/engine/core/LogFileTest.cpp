/*
 * Checks that the file log sink stays within its size cap by moving the full file to one older
 * file. Lines go in through the real log or straight to the sink, and the tests then read both
 * files back from a temporary directory and compare sizes and text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::FileLogSink;

// Binary mode keeps the byte counts exact; a file that cannot be opened reads as empty.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogFileTest : public ::testing::Test {
 protected:
  // What a long drive writes: the same per-frame line, numbered, through the real log.
  void WriteFrames(const std::shared_ptr<FileLogSink>& sink, int from, int count) {
    engine::Log::AddSink(sink);
    for (int frame = from; frame < from + count; ++frame) {
      engine::Log::Info("police 0 sees the player, frame " + std::to_string(frame));
    }
    engine::Log::RemoveSink(sink);
  }
  std::string path() const { return (dir_.path() / "corvantel.log").string(); }

  testing_support::TempDir dir_;
};

TEST_F(LogFileTest, TheLogRotatesAtItsCapKeepingOneOlderGenerationAndEveryRecentLine) {
  // Keeps 2000 test lines off the console; it is switched back on once both runs are written.
  engine::Log::SetStderr(false);
  // A line takes about 43 bytes, so each run writes some ten times the cap and forces many
  // rotations.
  constexpr std::size_t kCap = 4096;
  WriteFrames(std::make_shared<FileLogSink>(path(), kCap), 0, 1000);
  // A later run appends to the same log and keeps within the same cap.
  WriteFrames(std::make_shared<FileLogSink>(path(), kCap), 1000, 1000);
  engine::Log::SetStderr(true);

  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_.path()))
    ++files;
  EXPECT_EQ(files, 2);
  const std::string current = Contents(path());
  const std::string older = Contents(FileLogSink::OlderPath(path()));
  EXPECT_LE(current.size(), kCap);
  EXPECT_LE(older.size(), kCap);
  EXPECT_GT(older.size(), kCap / 2);
  EXPECT_NE(current.find("[info] police 0 sees the player, frame 1999\n"), std::string::npos);
  // The two files together hold the newest lines without a gap.
  const std::string both = older + current;
  const std::size_t oldest = both.find("frame ");
  ASSERT_NE(oldest, std::string::npos);
  // The older file comes first, so the first match is the oldest line kept; 6 skips "frame ", and
  // stoi stops at the line's end.
  const int first = std::stoi(both.substr(oldest + 6));
  for (int frame = first; frame < 2000; ++frame) {
    // The newline keeps frame 192 from matching 1920.
    ASSERT_NE(both.find("frame " + std::to_string(frame) + "\n"), std::string::npos) << frame;
  }
}

TEST_F(LogFileTest, AnOversizedLogFromAnEarlierRunIsRotatedAtStart) {
  std::ofstream(path(), std::ios::binary) << std::string(10000, 'x') << '\n';
  auto sink = std::make_shared<FileLogSink>(path(), 4096);
  ASSERT_TRUE(sink->IsOpen());
  sink->Write({engine::LogLevel::kWarning, "a fresh start"});
  EXPECT_EQ(Contents(path()), "[warning] a fresh start\n");
  // The 10000 bytes plus the newline: the old log is moved whole, not cut to the cap.
  EXPECT_EQ(Contents(FileLogSink::OlderPath(path())).size(), 10001U);
  // One line longer than the whole cap still reaches the log.
  sink->Write({engine::LogLevel::kError, std::string(5000, 'y')});
  // The 9 extra bytes are "[error] " and the newline.
  EXPECT_EQ(Contents(path()).size(), 5000U + 9U);
  EXPECT_EQ(Contents(FileLogSink::OlderPath(path())), "[warning] a fresh start\n");
}

}  // namespace
