/*
 * Checks that a data directory has one holder at a time, within a process and across a fork, and
 * that a refused lock explains itself. A lock is tried in the constructor and lasts as long as its
 * object, so the scopes in the tests decide when the directory is free again. Each test works in a
 * temporary directory of its own.
 */
#include "engine/core/DataDirectoryLock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/TempDir.h"

namespace {

using engine::DataDirectoryLock;
using testing::HasSubstr;

TEST(DataDirectoryLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  const testing_support::TempDir dir;
  {
    const DataDirectoryLock first(dir.str());
    ASSERT_TRUE(first.held()) << first.problem();
    // A second lock in the same process is refused as well, and the pid it reports is then the
    // process's own.
    const DataDirectoryLock second(dir.str());
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.takenByAnother());
    EXPECT_THAT(second.problem(), HasSubstr("The data directory " + dir.str() +
                                            " is in use by another running instance (pid " +
                                            std::to_string(::getpid()) + ")"));
  }
  const DataDirectoryLock third(dir.str());
  EXPECT_TRUE(third.held()) << third.problem();
}

TEST(DataDirectoryLockTest, AnotherProcessIsRefusedWhileThisOneHoldsIt) {
  const testing_support::TempDir dir;
  const DataDirectoryLock mine(dir.str());
  ASSERT_TRUE(mine.held());
  int report[2] = {-1, -1};
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through the pipe and its exit code: 0 for a proper refusal, 1 if it got the
  // lock or failed for another reason, 2 for a short write. It leaves through _exit(), so its
  // copies of dir and mine do not run their destructors.
  if (child == 0) {
    ::close(report[0]);
    const DataDirectoryLock theirs(dir.str());
    const std::string& problem = theirs.problem();
    const bool written =
        ::write(report[1], problem.data(), problem.size()) == static_cast<ssize_t>(problem.size());
    ::_exit(theirs.held() || !theirs.takenByAnother() ? 1 : (written ? 0 : 2));
  }
  ::close(report[1]);
  std::string problem;
  char buffer[256] = {};
  ssize_t n = 0;
  // read() returns 0 only once no write end is open, which is why the parent has closed its own
  // copy first.
  while ((n = ::read(report[0], buffer, sizeof buffer)) > 0)
    problem.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process took the lock";
  // getpid() is the parent's pid here: the child must name the holder, not itself.
  EXPECT_THAT(problem, HasSubstr("in use by another running instance (pid " +
                                 std::to_string(::getpid()) + ")"));
}

TEST(DataDirectoryLockTest, AMissingDirectoryIsReportedNotHeld) {
  const testing_support::TempDir dir;
  const DataDirectoryLock lock(dir.str() + "/missing");
  EXPECT_FALSE(lock.held());
  // A failure to lock is kept apart from a lock held elsewhere, so callers can tell the two
  // refusals from each other.
  EXPECT_FALSE(lock.takenByAnother());
  EXPECT_THAT(lock.problem(), HasSubstr("Cannot lock the data directory " + dir.str()));
}

}  // namespace
