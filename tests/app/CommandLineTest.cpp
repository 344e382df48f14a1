#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "tests/support/TempDir.h"

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs the built corvantel binary with `args` (a trusted, test-written string).
RunResult RunCorvantel(const std::string& env, const std::string& args) {
  const std::string command = env + " '" CORVANTEL_BINARY "' " + args + " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");  // NOLINT(cppcoreguidelines-owning-memory)
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(CommandLine, ParsesFlagsAndRejectsBadOnes) {
  std::string error;
  const auto ok = app::ParseCommandLine({"--headless", "--frames", "30", "--scene", "Menu"}, error);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->headless);
  EXPECT_EQ(ok->frames, 30);
  EXPECT_EQ(ok->scene, "Menu");
  const char* bad[][2] = {{"--frames", "ten"},
                          {"--frames", "-3"},
                          {"--frames", "5x"},
                          {"--bogus", ""},
                          {"--scene", ""}};
  for (const auto& b : bad) {
    std::vector<std::string> args{b[0]};
    if (b[1][0] != '\0') args.emplace_back(b[1]);
    EXPECT_FALSE(app::ParseCommandLine(args, error)) << b[0] << " " << b[1];
    EXPECT_FALSE(error.empty());
  }
}

class Executable : public ::testing::Test {
 protected:
  std::string Env() const {
    return "CORVANTEL_DATA_DIR='" + data.str() + "' CORVANTEL_DEVICE_ID=cli-test-device";
  }
  testing_support::TempDir data;
};

TEST_F(Executable, HeadlessRunStepsTheFramesAndExitsZero) {
  const RunResult r = RunCorvantel(Env(), "--headless --frames 30 --scene Menu");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("30 frames of scene 'Menu'"), std::string::npos) << r.output;
}

TEST_F(Executable, RealtimeRunFollowsTheWallClock) {
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = RunCorvantel(Env(), "--headless --realtime --frames 30");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // 30 frames at 60 per second cannot finish sooner than half a second of wall time.
  EXPECT_GE(seconds, 29.0 / 60.0);
}

TEST_F(Executable, UnknownSceneAndBadFlagsExitTwo) {
  const RunResult unknown = RunCorvantel(Env(), "--headless --scene Atlantis --frames 1");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.output.find("unknown scene 'Atlantis'"), std::string::npos) << unknown.output;
  const RunResult bad = RunCorvantel(Env(), "--headless --frames");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("usage:"), std::string::npos) << bad.output;
  const RunResult help = RunCorvantel(Env(), "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--realtime"), std::string::npos);
}

}  // namespace
