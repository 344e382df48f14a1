#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "game/data/Economy.h"
#include "game/data/Files.h"
#include "tests/game/data/SaveFixture.h"

extern char** environ;

namespace game_data_tests {
namespace {

constexpr const char* kChildVariable = "CORVANTEL_SAVE_CRASH_CHILD";
constexpr int kReadyFd = 3;

// Every record the child writes is self-describing, so a torn or mixed file shows.
game::Economy EconomyNumber(int n) {
  game::Economy economy;
  economy.coins = n;
  economy.redeemLevel = n % 13;
  economy.redeemedCodes.assign(static_cast<std::size_t>(n % 13), "code-" + std::to_string(n));
  return economy;
}

// In the child the test program never reaches its tests: it saves the economy in a tight
// loop until it is killed.
[[noreturn]] void SaveUntilKilled() {
  engine::Engine engine;
  game::Files::WriteFile(".MVN_ECO", EconomyNumber(0));
  game::Files::Flush();
  const char ready = 'R';
  if (::write(kReadyFd, &ready, 1) != 1) std::_Exit(3);
  for (int n = 1;; ++n)
    game::Files::WriteFile(".MVN_ECO", EconomyNumber(n));
}

class CrashChildEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (std::getenv(kChildVariable) != nullptr) SaveUntilKilled();
  }
};

// GoogleTest owns registered environments and deletes them at exit.
const ::testing::Environment* const kCrashChild = ::testing::AddGlobalTestEnvironment(
    new CrashChildEnvironment);  // NOLINT(cppcoreguidelines-owning-memory)

// Starts this test program as a saving child; returns its pid once it has saved once.
pid_t StartChild() {
  int ready[2] = {-1, -1};
  if (::pipe(ready) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Close the read end first: it may itself be the descriptor the child reports on.
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyFd);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=SaveCrashTest.*";
  std::vector<char*> argv = {self.data(), filter.data(), nullptr};
  ::setenv(kChildVariable, "1", 1);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  ::unsetenv(kChildVariable);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  char byte = 0;
  const bool started = spawned == 0 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  if (spawned == 0 && !started) ::waitpid(pid, nullptr, 0);
  return started ? pid : -1;
}

class SaveCrashTest : public SaveTest {};

TEST_F(SaveCrashTest, KillingAWriterAtAnyMomentLeavesACompleteEconomyFile) {
  std::mt19937 random(6);
  std::uniform_int_distribution<int> delayMicros(0, 20000);
  int largest = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = StartChild();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

    game::Economy economy;
    ASSERT_NO_THROW(economy = game::Files::ReadFile<game::Economy>(".MVN_ECO"));
    ASSERT_EQ(economy, EconomyNumber(economy.coins));
    largest = std::max(largest, economy.coins);
  }
  // The kills did land in the middle of saving, not only before the loop.
  EXPECT_GT(largest, 0);
}

}  // namespace
}  // namespace game_data_tests
