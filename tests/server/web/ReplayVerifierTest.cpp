/*
 * Runs RunVerification and VerifierPool against small shell scripts written into a temporary
 * folder, and checks the outcome each run is given. The first test covers what reaches the script
 * and how its output and exit map to a status, the second the wall, processor and memory bounds,
 * the third the pool's queue and shutdown. Scripts report back through files beside them, which
 * the test reads only after the run has returned. Quick() supplies the shared limits, and a test
 * tightens the one it wants to hit.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "server/web/ReplayVerifier.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using server::RunVerification;
using server::VerifyLimits;
using server::VerifyOutcome;
using Status = VerifyOutcome::Status;

// A file that cannot be opened reads as an empty string; Gone() relies on this. Bytes are kept as
// they are, NULs included.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stand-in for the game: a shell script of `body`, given the game's arguments.
std::string Script(const testing_support::TempDir& dir, const std::string& name,
                   const std::string& body) {
  const std::string path = dir.str() + "/" + name;
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before it is made executable and run.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

bool Gone(int pid) {
  // The stat line reads "pid (name) state ...", so a zombie shows as ") Z " right after the name.
  // When the process no longer exists the file is missing and the text is empty.
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  // Gone, or a zombie waiting for whoever adopted it.
  return stat.empty() || stat.find(") Z ") != std::string::npos;
}

// Bounds generous enough that a short script meets none of them: 20 s of wall time, 20 s of
// processor time and 200 MiB (200 << 20 = 209715200 bytes).
VerifyLimits Quick() {
  VerifyLimits limits;
  limits.wall = std::chrono::seconds(20);
  limits.cpuSeconds = 20;
  limits.memoryBytes = std::size_t{200} << 20U;
  return limits;
}

// The game gets the replay in a private file and its own arguments, no shell between; what it
// prints and how it exits tell the outcome apart.
TEST(ReplayVerifier, TheGamesAnswerIsReadFromItsOutputAndExit) {
  const testing_support::TempDir dir;
  const std::string seen = dir.str() + "/seen";
  // The script writes its arguments one per line to `seen`, copies the replay, its third argument,
  // to seen.replay, and writes the mode of the replay's folder to seen.mode. The '[info]' line
  // checks that other output before the result is skipped.
  const std::string record =
      Script(dir, "record",
             "printf '%s\\n' \"$@\" > " + seen +
                 "\n"
                 "cp \"$3\" " +
                 seen +
                 ".replay\n"
                 "stat -c %a \"$(dirname \"$3\")\" > " +
                 seen +
                 ".mode\n"
                 "echo '[info] loading'\n"
                 "echo 'event result: zona drift 1 12.500 00000000000000ab frame 9'");
  // The length is given because the text holds a NUL byte, at which a plain C string would end.
  // The quote and the semicolon would show up as damage if a shell ever parsed the data.
  const std::string replay("CVREPLAY\0 bytes\n'; rm -rf /", 27);
  const VerifyOutcome ok = RunVerification(record, replay, "zona; echo hacked", Quick());
  EXPECT_EQ(ok.status, Status::kFinished) << ok.reason;
  EXPECT_EQ(ok.line, "event result: zona drift 1 12.500 00000000000000ab frame 9");
  const std::string args = ReadAll(seen);
  EXPECT_TRUE(args.starts_with("--headless\n--replay\n")) << args;
  EXPECT_NE(args.find("\n--verify-event\nzona; echo hacked\n"), std::string::npos) << args;
  EXPECT_EQ(ReadAll(seen + ".replay"), replay);
  EXPECT_EQ(ReadAll(seen + ".mode"), "700\n");
  // The private directory goes with the run.
  const std::string file = args.substr(20, args.find('\n', 20) - 20);
  EXPECT_FALSE(fs::exists(fs::path(file).parent_path())) << file;

  const struct {
    const char* name;
    std::string body;
    Status status;
    const char* reason;
  } cases[] = {
      {"none", "echo 'event result: none'; exit 1", Status::kNoResult, ""},
      {"refused", "echo 'corvantel: cannot play the replay: damaged' >&2; exit 2", Status::kRefused,
       "corvantel: cannot play the replay: damaged"},
      {"crash", "kill -SEGV $$", Status::kFailed, "signal"},
      {"silent", "exit 0", Status::kFailed, "code 0"},
  };
  // An empty expected reason is found in any string, so the "none" row checks the status alone.
  // The "silent" row shows that exit code 0 without a result line still counts as a failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VerifyOutcome outcome = RunVerification(Script(dir, c.name, c.body), "r", "e", Quick());
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
  }
  const VerifyOutcome missing = RunVerification(dir.str() + "/no-such-game", "r", "e", Quick());
  EXPECT_EQ(missing.status, Status::kFailed);
  EXPECT_NE(missing.reason.find("cannot run"), std::string::npos) << missing.reason;
}

// A run that never ends is cut at its wall time, one that spins at its processor time, one
// that grows at its memory bound; whatever it started goes with it.
TEST(ReplayVerifier, ARunIsCutAtEachOfItsBounds) {
  const testing_support::TempDir dir;
  const std::string pidFile = dir.str() + "/child";
  // Only the wall time is tightened. The script sleeps in a background child and waits, using next
  // to no processor time, so no other bound can end it first.
  VerifyLimits wall = Quick();
  wall.wall = std::chrono::milliseconds(800);
  const auto started = std::chrono::steady_clock::now();
  const VerifyOutcome forever = RunVerification(
      Script(dir, "forever", "sleep 60 & echo $! > " + pidFile + "\nwait"), "r", "e", wall);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(forever.status, Status::kTimedOut);
  EXPECT_LT(took, 5.0);
  // The script wrote the pid of its background sleep here; std::stoi throws if the file is empty.
  const int child = std::stoi(ReadAll(pidFile));
  // The child's end may become visible a little after the run returns, so this polls for up to 100
  // * 20 ms = 2 s, far less than the 60 s the child would sleep by itself.
  for (int i = 0; i < 100 && !Gone(child); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(Gone(child)) << "the game's own child outlived it";

  VerifyLimits cpu = Quick();
  cpu.cpuSeconds = 1;
  // With exec the interpreter takes the shell's place and process id, so the spinning is done by
  // the very process that was started. The wall time stays at 20 s, well above the 1 s of
  // processor time.
  const VerifyOutcome spinning =
      RunVerification(Script(dir, "spin", "exec python3 -c 'while True: pass'"), "r", "e", cpu);
  EXPECT_EQ(spinning.status, Status::kCpuLimit) << spinning.reason;

  // Filling 400 MiB with bytes really occupies the memory, twice the 200 MiB bound. The sleep then
  // holds it for 30 s, longer than the wall time, so a missed memory bound would show as a
  // different status.
  const VerifyOutcome growing = RunVerification(
      Script(dir, "grow",
             "exec python3 -c 'import time; b = b\"x\" * (400 << 20); time.sleep(30)'"),
      "r", "e", Quick());
  EXPECT_EQ(growing.status, Status::kMemoryLimit) << growing.reason;
  EXPECT_GT(growing.peakRssBytes, std::size_t{200} << 20U);
}

// At most `workers` at once and `queue` waiting; the rest is refused at once, and shutting
// down kills what runs and answers what waits.
TEST(VerifierPool, RefusesBeyondItsQueueAndAnswersEveryJobItTook) {
  const testing_support::TempDir dir;
  server::VerifierPool pool(Script(dir, "slow", "sleep 30"), 1, 1, Quick());
  // Atomic, as the callback need not run on the test's own thread.
  std::atomic<int> answered{0};
  std::atomic<int> stopped{0};
  const auto done = [&](const VerifyOutcome& outcome) {
    ++answered;
    if (outcome.status == Status::kFailed) ++stopped;
  };
  EXPECT_TRUE(pool.Submit("r", "e", done));
  EXPECT_TRUE(pool.Submit("r", "e", done));
  EXPECT_FALSE(pool.Submit("r", "e", done)) << "one running, one waiting: full";
  const auto started = std::chrono::steady_clock::now();
  // The counters are declared after the pool and so are destroyed before it; both callbacks must
  // have run by the time this returns. The script sleeps 30 s, so finishing within 10 s means it
  // was killed and not waited out.
  pool.Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(answered, 2);
  // The killed job and the one that was still waiting both report kFailed.
  EXPECT_EQ(stopped, 2);
  EXPECT_FALSE(pool.Submit("r", "e", done));
}

}  // namespace
