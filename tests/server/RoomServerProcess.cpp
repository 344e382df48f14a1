/*
 * Runs the rooms server as a child process for the length of a test. The constructor spawns it
 * with port 0 for both listeners, then blocks until Output() shows the listening line, the child
 * exits or 20 seconds pass. It throws nothing of its own on failure: the ports stay 0 and problem_
 * holds the reason. pid_ ties the methods together, with -1 meaning there is no child to signal or
 * wait for.
 */
#include "tests/server/RoomServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/support/RunCommand.h"

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace testing_support {

RoomServerProcess::RoomServerProcess(const std::vector<std::string>& extraArgs, OutputTo output)
    : logPath_(dir_.str() + "/rooms.log"), output_(output) {
  std::vector<std::string> args = {CORVANTEL_ROOMS_BINARY, "--ws-port", "0", "--http-port", "0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // These pointers reach into the strings of args, so args must not change or go away before the
  // spawn.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeWrite = -1;
  if (output_ == OutputTo::kFile) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else {
    int ends[2] = {-1, -1};
    // O_CLOEXEC keeps the child from inheriting the read end, which would leave the pipe with a
    // reader after ours closes. The dup2 copies on stdout and stderr lack the flag and survive the
    // exec.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      problem_ = "cannot make a pipe";
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    pipeRead_ = ends[0];
    pipeWrite = ends[1];
    posix_spawn_file_actions_adddup2(&actions, pipeWrite, STDOUT_FILENO);
  }
  // Actions run in the order added, so stdout already points to the file or pipe here.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int spawned =
      ::posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With our copy open, the read below would never see end of file if the child died before
  // printing a newline.
  if (pipeWrite >= 0) ::close(pipeWrite);
  if (spawned != 0) {
    pid_ = -1;
    problem_ = "cannot start " + args[0];
    return;
  }
  if (pipeRead_ >= 0) {
    // Only the first line: the rest stays in the pipe, or finds it closed.
    char c = 0;
    while (::read(pipeRead_, &c, 1) == 1 && c != '\n')
      firstLine_.push_back(c);
    if (output_ == OutputTo::kPipeClosedAfterFirstLine) {
      ::close(pipeRead_);
      pipeRead_ = -1;
    }
  }
  const std::regex listening(R"(listening ws://\S+:(\d+)/socket\.io/ http://\S+:(\d+)/rooms)");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch match;
    const std::string text = Output();
    if (std::regex_search(text, match, listening)) {
      wsPort_ = std::stoi(match[1]);
      httpPort_ = std::stoi(match[2]);
      return;
    }
    int status = 0;
    // The child is now reaped and its pid may be reused, so it must not be signalled later.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  problem_ = "the server did not start: \"" + Output() + "\"";
}

RoomServerProcess::~RoomServerProcess() {
  Stop();
  if (pipeRead_ >= 0) ::close(pipeRead_);
}

std::string RoomServerProcess::Url() const {
  return "ws://127.0.0.1:" + std::to_string(wsPort_) + "/socket.io/?EIO=4&transport=websocket";
}

int RoomServerProcess::Stop() {
  return StopChild(pid_);
}

void RoomServerProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string RoomServerProcess::Output() const {
  if (output_ != OutputTo::kFile) return firstLine_;
  std::ifstream in(logPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testing_support
