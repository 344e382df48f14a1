/*
 * Drives the static Prefs store through its public calls, with its data directory pointed at a
 * temporary folder by an environment variable. Since the store is process-wide, a restart is
 * imitated by resetting Platform and Prefs, after which the next read has to come from prefs.json.
 * The tests plant or inspect that file directly to cover corrupt, malformed, unreadable and
 * unwritable cases, and read the captured log to see what was reported. The last test forks real
 * writer processes and kills them mid-save to show that the file stays whole.
 */
#include "engine/core/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "tests/engine/core/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Prefs;

// Gives an empty string when the file is missing or cannot be read, so a failed open shows up as a
// failed comparison and not as an exception.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PrefsTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the reset already happens under the temporary
  // directory. The destructor body runs before they are torn down, so no state from this directory
  // carries over to the next test.
  PrefsTest() { Reload(); }
  ~PrefsTest() override { Reload(); }

  // What a fresh start of the game sees: nothing in memory, the same data directory.
  static void Reload() {
    engine::Platform::ResetForTests();
    Prefs::ResetForTests();
  }
  std::filesystem::path File() const { return dataDir_.path() / "prefs.json"; }

  testing_support::TempDir dataDir_;
  // Must stay below dataDir_, whose path it reads while being initialised.
  testing_support::ScopedEnv env_{"CORVANTEL_DATA_DIR", dataDir_.str()};
  engine::LogCapture log_;
};

TEST_F(PrefsTest, ValuesAreTypedAndMissingOnesGiveTheDefault) {
  Prefs::SetInt("quality", 3);
  Prefs::SetFloat("volume", 0.25F);
  Prefs::SetString("name", "Ana");
  EXPECT_EQ(Prefs::GetInt("quality"), 3);
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.25F);
  EXPECT_EQ(Prefs::GetString("name"), "Ana");

  // A key read as another type counts as absent: the int 3 is not turned into "3", nor the float
  // 0.25 into 0.
  EXPECT_EQ(Prefs::GetString("quality", "none"), "none");
  EXPECT_EQ(Prefs::GetInt("volume", -1), -1);
  EXPECT_EQ(Prefs::GetFloat("name", 2.0F), 2.0F);
  EXPECT_EQ(Prefs::GetInt("missing"), 0);
  EXPECT_EQ(Prefs::GetString("missing"), "");

  // Storing another type under a key replaces the old value.
  Prefs::SetString("quality", "high");
  EXPECT_EQ(Prefs::GetInt("quality", 9), 9);
  EXPECT_TRUE(Prefs::HasKey("quality"));

  Prefs::DeleteKey("quality");
  EXPECT_FALSE(Prefs::HasKey("quality"));
  EXPECT_TRUE(Prefs::HasKey("volume"));
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("volume"));
  EXPECT_FALSE(Prefs::HasKey("name"));
}

TEST_F(PrefsTest, ValuesSurviveARestart) {
  Prefs::SetInt("min", std::numeric_limits<int>::min());
  Prefs::SetInt("max", std::numeric_limits<int>::max());
  Prefs::SetFloat("volume", 0.2F);
  Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  Prefs::SetFloat("-inf", -std::numeric_limits<float>::infinity());
  Prefs::SetString("greeting", "Olá, mundo \"quoted\"\n");
  Prefs::SetString("empty", "");
  Prefs::FlushIfDirty();
  // The closing brace pins the number's full text. Widened to double, 0.2F would print as
  // 0.20000000298023224.
  EXPECT_NE(ReadFile(File()).find("\"volume\":0.2}"), std::string::npos) << ReadFile(File());

  Reload();
  EXPECT_EQ(Prefs::GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(Prefs::GetInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(Prefs::GetFloat("volume"), 0.2F);
  EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan")));
  EXPECT_EQ(Prefs::GetFloat("-inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(Prefs::GetString("greeting"), "Olá, mundo \"quoted\"\n");
  EXPECT_TRUE(Prefs::HasKey("empty"));

  Prefs::DeleteKey("volume");
  EXPECT_TRUE(Prefs::Save());
  Reload();
  EXPECT_FALSE(Prefs::HasKey("volume"));
  EXPECT_TRUE(Prefs::HasKey("max"));
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log_.Entries().empty()) << log_.Lines().front();
}

TEST_F(PrefsTest, FlushWritesOnlyAfterAChange) {
  Prefs::FlushIfDirty();
  EXPECT_FALSE(std::filesystem::exists(File())) << "nothing was set, nothing to write";

  Prefs::SetInt("coins", 5);
  Prefs::FlushIfDirty();
  ASSERT_TRUE(std::filesystem::exists(File()));

  // With the file gone, any further write would be visible as the file coming back.
  std::filesystem::remove(File());
  Prefs::FlushIfDirty();
  Prefs::SetInt("coins", 5);  // the same value is no change
  Prefs::FlushIfDirty();
  EXPECT_FALSE(std::filesystem::exists(File()));

  Prefs::SetInt("coins", 6);
  Prefs::FlushIfDirty();
  ASSERT_TRUE(std::filesystem::exists(File()));
  Reload();
  EXPECT_EQ(Prefs::GetInt("coins"), 6);
}

TEST_F(PrefsTest, CorruptFileIsLoggedAndReplacedByAFreshStore) {
  // The array is valid JSON but counts as corrupt as well, because the root has to be an object.
  for (const char* contents : {"{\"int\":{\"a\":1", "", "[1,2,3]", "\x00\xff garbage"}) {
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << contents;
    Reload();
    // Clearing after the reload works because the file is loaded by the first read, not by the
    // reset. It also keeps an earlier round's message from satisfying this one.
    log_.Clear();
    EXPECT_EQ(Prefs::GetInt("a", -1), -1) << contents;
    EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "corrupt")) << contents;
    Prefs::SetInt("a", 2);
    EXPECT_TRUE(Prefs::Save());
    Reload();
    EXPECT_EQ(Prefs::GetInt("a"), 2);
  }
}

TEST_F(PrefsTest, MalformedEntriesAreSkippedAndTheRestIsKept) {
  // Five entries do not fit their section: 4294967296 is beyond int, 1.5 is not whole, "x" and
  // true are not numbers, and 3 is not a string.
  std::ofstream(File()) << R"({"int":{"ok":1,"big":4294967296,"frac":1.5,"text":"x"},)"
                        << R"("float":{"f":0.5,"bad":true},"string":{"s":"yes","n":3}})";
  EXPECT_EQ(Prefs::GetInt("ok"), 1);
  EXPECT_EQ(Prefs::GetFloat("f"), 0.5F);
  EXPECT_EQ(Prefs::GetString("s"), "yes");
  for (const char* key : {"big", "frac", "text", "bad", "n"})
    EXPECT_FALSE(Prefs::HasKey(key));
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kWarning, "skipped 5"));
}

TEST_F(PrefsTest, UnwritableDirectoryKeepsWorkingInMemory) {
  // A regular file in the middle of the path makes creating the directory fail even for a user
  // whom permissions do not stop.
  std::ofstream(dataDir_.path() / "file") << "not a directory";
  const std::string blocked = (dataDir_.path() / "file" / "sub").string();
  const testing_support::ScopedEnv env("CORVANTEL_DATA_DIR", blocked);
  Reload();

  Prefs::SetInt("coins", 10);
  EXPECT_FALSE(Prefs::Save());
  Prefs::SetInt("coins", 11);
  Prefs::FlushIfDirty();
  Prefs::FlushIfDirty();
  EXPECT_EQ(Prefs::GetInt("coins"), 11);
  EXPECT_TRUE(
      log_.Contains(engine::LogLevel::kError, "cannot create the data directory " + blocked));
  // One save and two flushes after it leave a single message, so a game that flushes regularly
  // does not flood its log.
  EXPECT_EQ(log_.Count("Prefs: cannot save " + blocked + "/prefs.json"), 1);
}

// Takes every free descriptor (under a lowered limit) while alive, so opens fail with EMFILE.
class DescriptorsExhausted {
 public:
  DescriptorsExhausted() {
    ::getrlimit(RLIMIT_NOFILE, &old_);
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    rlimit lowered = old_;
    lowered.rlim_cur = std::min<rlim_t>(old_.rlim_cur, 512);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    // Each dup takes the lowest free number until the limit makes it return -1. Descriptor 0 has
    // to be open for this to take anything.
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
      taken_.push_back(fd);
  }
  ~DescriptorsExhausted() {
    for (const int fd : taken_)
      ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old_);
  }
  // A copy would close the same descriptors a second time.
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

 private:
  rlimit old_{};
  std::vector<int> taken_;
};

TEST_F(PrefsTest, AFileThatFailedToLoadIsReadAgainBeforeTheFirstWrite) {
  std::ofstream(File()) << R"({"int":{"quality":2},"string":{"name":"Ana"}})";
  // The sanitizer runtimes need a descriptor the first time they check a log sink's type.
  engine::Log::Info("before the descriptors run out");
  {
    const DescriptorsExhausted exhausted;
    // The first read triggers the load, so it has to happen inside this scope, while opening the
    // file fails.
    EXPECT_EQ(Prefs::GetInt("quality", -1), -1);
  }
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "cannot read"));
  Prefs::SetInt("SelectedCar", 4);
  Prefs::SetInt("quality", 3);  // set since: wins over the stored value
  // Saving has to merge with the file: name was not loaded, yet it must survive beside SelectedCar
  // 4 and the newer quality 3.
  EXPECT_TRUE(Prefs::Save());

  Reload();
  EXPECT_EQ(Prefs::GetInt("SelectedCar"), 4);
  EXPECT_EQ(Prefs::GetInt("quality"), 3);
  EXPECT_EQ(Prefs::GetString("name"), "Ana");
}

TEST_F(PrefsTest, AFileThatStaysUnreadableIsKeptAsideNotOverwritten) {
  // Opens but never reads: stands in for a file with a bad sector.
  std::filesystem::create_directory(File());
  // Finding this file again later proves that the old entry was renamed and not deleted or
  // rebuilt.
  std::ofstream(File() / "inside") << "keep me";
  EXPECT_EQ(Prefs::GetInt("quality", -1), -1);
  Prefs::SetInt("SelectedCar", 4);
  EXPECT_TRUE(Prefs::Save());

  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_.path())) {
    if (entry.path().filename().string().rfind("prefs.json.unreadable-", 0) == 0)
      aside.push_back(entry.path());
  }
  ASSERT_EQ(aside.size(), 1U);
  EXPECT_EQ(ReadFile(aside[0] / "inside"), "keep me");
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "kept it as " + aside[0].string()));
  Reload();
  EXPECT_EQ(Prefs::GetInt("SelectedCar"), 4);
}

// Saves a growing counter and a payload that depends on it, as fast as it can, until killed.
[[noreturn]] void SaveForever(int readyPipe) {
  // Drops the values and state that the child inherited from the parent through fork.
  Prefs::ResetForTests();
  for (int i = 1; i < 10'000'000; ++i) {
    Prefs::SetInt("counter", i);
    // Length and letter both follow from the counter, so parts of two saves cannot pass as one.
    // Counter 1 gives 6001 times 'b', counter 2 gives 6002 times 'c'.
    Prefs::SetString("payload", std::string(6000 + i % 3000, static_cast<char>('a' + i % 26)));
    Prefs::Save();
    if (i == 1) {
      const char ready = 'r';
      // Leaves without running exit handlers or flushing buffers that were copied from the parent.
      if (::write(readyPipe, &ready, 1) != 1) ::_exit(2);
    }
  }
  ::_exit(0);
}

TEST_F(PrefsTest, KillingAWriterNeverLeavesAnUnreadableFile) {
  std::mt19937 delays(20261223);
  int laterThanFirstSave = 0;
  for (int run = 0; run < 40; ++run) {
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      SaveForever(ready[1]);
    }
    ::close(ready[1]);
    char signal = 0;
    // The parent has closed its own write end, so if the child dies early this read returns 0 and
    // does not block.
    const bool started = ::read(ready[0], &signal, 1) == 1;
    ::close(ready[0]);
    // Spreads the kills over 0 to 14999 microseconds after the first save, from a fixed seed.
    std::this_thread::sleep_for(std::chrono::microseconds(delays() % 15000));
    ::kill(child, SIGKILL);
    // Reaping the child guarantees that it has stopped writing before the file is read. The check
    // of started waits until here so that a failure leaves no process behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "writer " << run << " did not start";

    const auto root = nlohmann::json::parse(ReadFile(File()), nullptr, false);
    ASSERT_FALSE(root.is_discarded()) << "run " << run << ": " << ReadFile(File());
    Reload();
    const int counter = Prefs::GetInt("counter");
    // The ready byte is sent after the first save, so a complete file with at least counter 1 must
    // exist.
    ASSERT_GE(counter, 1) << "run " << run;
    EXPECT_EQ(Prefs::GetString("payload"),
              std::string(6000 + counter % 3000, static_cast<char>('a' + counter % 26)))
        << "run " << run;
    // Without at least one kill beyond the first save, the test would pass without having
    // interrupted anything.
    if (counter > 1) ++laterThanFirstSave;
  }
  EXPECT_GT(laterThanFirstSave, 0) << "no kill landed while the writer was busy";
  EXPECT_TRUE(log_.Entries().empty());
}

}  // namespace
