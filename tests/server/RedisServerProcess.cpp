/*
 * Launches a redis-server child on a loopback port, waits until it truly answers, and takes it
 * down again. Start picks the port once, spawns the binary and polls it with PING; Stop asks it to
 * end, then forces it. Both rely on pid_, which is positive just while there is a child still to
 * be reaped, so calling Start twice or Stop twice does no harm.
 */
#include "tests/server/RedisServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace testing_support {

namespace {

constexpr const char* kBinary = "/usr/bin/redis-server";

// Binding to port 0 lets the kernel choose a free port, which getsockname then reports. The result
// is 0 if either call fails.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// PING answered with PONG.
bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  bool pong = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    const char ping[] = "PING\r\n";
    // Zero-filled and read one byte short, so the reply stays a terminated string whatever its
    // length.
    char reply[16] = {};
    if (::write(fd, ping, sizeof(ping) - 1) == sizeof(ping) - 1 &&
        ::read(fd, reply, sizeof(reply) - 1) > 0) {
      pong = std::strncmp(reply, "+PONG", 5) == 0;
    }
  }
  ::close(fd);
  return pong;
}

}  // namespace

RedisServerProcess::RedisServerProcess() = default;

// Stopping here, before the members are destroyed, means the server is gone while dir_, its
// working directory, still exists.
RedisServerProcess::~RedisServerProcess() {
  Stop();
}

bool RedisServerProcess::Installed() {
  return ::access(kBinary, X_OK) == 0;
}

bool RedisServerProcess::Start() {
  if (pid_ > 0) return true;
  if (port_ == 0) port_ = FreePort();
  const std::string log = dir_.str() + "/redis.log";
  std::vector<std::string> args = {kBinary,  "--port",       std::to_string(port_),
                                   "--bind", "127.0.0.1",    "--save",
                                   "",       "--appendonly", "no",
                                   "--dir",  dir_.str(),     "--logfile",
                                   log,      "--daemonize",  "no"};
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = ::posix_spawn(&pid_, kBinary, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // posix_spawn leaves the pid unspecified on failure, and Stop must not signal a stray number.
    pid_ = -1;
    problem_ = "cannot start redis-server";
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Answers(port_)) return true;
    int status = 0;
    // The child ended by itself and has just been reaped. Clearing pid_ makes the Stop below
    // return at once instead of signalling a pid the system may have given to another process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  problem_ = "redis-server did not answer on port " + std::to_string(port_) + " (see " + log + ")";
  Stop();
  return false;
}

// Polls for up to ten seconds after SIGTERM, then sends SIGKILL, after which the blocking wait is
// sure to end. The child is reaped either way, so Start can follow directly.
void RedisServerProcess::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace testing_support
