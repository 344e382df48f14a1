/*
 * Starts a Python script as a child process with its stdout on a pipe, waits for the first line it
 * prints and turns that line into either a port or a problem text. The mode constructor only
 * builds a Script and hands it to the Script constructor, which does the work. A failed pipe, a
 * failed spawn or an unexpected first line is recorded in problem_ and leaves port_ at 0, which is
 * what available() tests. The destructor stops and reaps the child if one was started.
 */
#include "tests/support/PythonPeer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace testing_support {

namespace {

// Debian's interpreter, where scripts/setup installs python3-websockets; else whatever
// python3 the PATH gives.
std::string Interpreter() {
  return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// websocket_peer.py in `mode`, the lifetime and the mode's extra arguments after it.
PythonPeer::Script ModeScript(std::string_view mode, double lifetimeSeconds,
                              const std::vector<std::string>& extra) {
  // With CCACHE_BASEDIR the compiler sees this file's path relative to the build directory,
  // the parent of the tests' binary directory; the tests run elsewhere.
  std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  if (here.is_relative())
    here = std::filesystem::path(CORVANTEL_TEST_BINARY_DIR).parent_path() / here;
  // The lifetime is passed as text, so the default 30.0 reaches the script as "30.000000", after
  // the mode and before the extra arguments.
  PythonPeer::Script script{here / "websocket_peer.py",
                            {std::string(mode), std::to_string(lifetimeSeconds)}};
  script.args.insert(script.args.end(), extra.begin(), extra.end());
  return script;
}

}  // namespace

PythonPeer::PythonPeer(std::string_view mode, double lifetimeSeconds,
                       const std::vector<std::string>& extra)
    : PythonPeer(ModeScript(mode, lifetimeSeconds, extra)) {}

PythonPeer::PythonPeer(Script script) {
  int out[2] = {-1, -1};
  if (::pipe(out) != 0) {
    problem_ = "cannot make a pipe for the Python peer";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the child in the order they are added, so stdout must be duplicated from
  // the pipe before both original descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  const std::string interpreter = Interpreter();
  std::vector<std::string> args = {interpreter, script.path.string()};
  args.insert(args.end(), script.args.begin(), script.args.end());
  // argv points into the strings of args, so args must not change between this loop and the spawn.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned =
      ::posix_spawnp(&pid_, interpreter.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent gives up its write end too: while it stayed open, read() would never report end of
  // file for a child that died without printing.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    // A failed spawn leaves the pid unspecified; -1 keeps the destructor from signalling an
    // unrelated process.
    pid_ = -1;
    ::close(out[0]);
    problem_ = "python3 is not installed (scripts/setup installs it)";
    return;
  }

  // The first line: "PORT <n>", or "MISSING websockets".
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The line may arrive in pieces, so reads are appended until a newline, end of file or the
  // deadline. Polling in 100 ms slices lets a silent child be given up on.
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{out[0], POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[128] = {};
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  // rfind from position 0 matches only at the start. For "PORT 40123\n", substr(5) is "40123\n"
  // and stoi stops at the newline, giving 40123.
  if (line.rfind("PORT ", 0) == 0) {
    port_ = std::stoi(line.substr(5));
  } else if (line.rfind("MISSING", 0) == 0) {
    problem_ =
        "the python3 websockets module is missing (scripts/setup installs "
        "python3-websockets)";
  } else {
    problem_ = "the Python peer did not start (python3 missing?): \"" + line + "\"";
  }
}

PythonPeer::~PythonPeer() {
  // Without this check, kill() with pid -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Waiting reaps the child. Until then its pid cannot be reused, so the signal above is harmless
  // even if the child has already ended by itself.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string PythonPeer::Url(std::string_view path, bool tls) const {
  return (tls ? "wss://127.0.0.1:" : "ws://127.0.0.1:") + std::to_string(port_) + std::string(path);
}

}  // namespace testing_support
