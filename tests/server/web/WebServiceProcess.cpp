/*
 * Starts the web service binary as a child process for tests, runs its command line tool on the
 * same database, and speaks raw HTTP to it over loopback. The constructor creates the database
 * through Tool(), and Start() then spawns the service and learns its port by polling the log file
 * for the listening line. Failures are kept in problem_ instead of being thrown, so callers check
 * it after construction and after Start(). RawRequest() and Get() need only a port and work with
 * any server on 127.0.0.1.
 */
#include "tests/server/web/WebServiceProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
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

namespace {

// Inside single quotes the shell treats everything literally except the quote itself, which is
// written by closing, adding an escaped quote and reopening: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

// Gives an empty string when the file does not exist or holds nothing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

WebServiceProcess::WebServiceProcess(const std::vector<std::string>& extraArgs)
    : db_(dir_.str() + "/codes.sqlite"), logPath_(dir_.str() + "/web.log") {
  // Listing the codes is enough to make the database file, and `extraArgs` go after the
  // subcommand.
  std::vector<std::string> args = {"codes", "list"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  const ToolResult made = Tool(args);
  if (made.exitCode != 0) problem_ = "cannot make the database: " + made.err;
}

WebServiceProcess::~WebServiceProcess() {
  // The body runs before the members are destroyed, so the child is stopped while dir_, which
  // holds its database and log, still exists.
  Stop();
}

bool WebServiceProcess::Start(const std::vector<std::string>& extraArgs) {
  std::vector<std::string> args = {CORVANTEL_WEB_BINARY, "--db", db_, "--port", "0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // These pointers refer into the strings of `args`, which must not change or go away before the
  // spawn. The list ends with a null pointer, as exec requires.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_TRUNC empties the log on each start, so a listening line from an earlier run cannot be taken
  // for this one. Standard error is then duplicated from the opened file, which makes both streams
  // share one offset and not overwrite each other.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int spawned =
      ::posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself; pid_ goes back to -1 because its value is
  // unspecified after a failure.
  if (spawned != 0) {
    pid_ = -1;
    problem_ = "cannot start " + args[0];
    return false;
  }
  // The newline is part of the pattern so that a half-written line cannot match: without it, port
  // 40123 could be read as 401.
  const std::regex listening(R"(^corvantel-web listening http://127\.0\.0\.1:(\d+)\n)");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch match;
    // Kept in a named string because `match` holds iterators into it.
    const std::string text = Output();
    if (std::regex_search(text, match, listening)) {
      port_ = std::stoi(match[1]);
      return true;
    }
    int status = 0;
    // A child that has already exited is reaped here, and pid_ is cleared so that Stop() does not
    // act on a process id that is no longer ours. After a plain timeout pid_ stays set, and Stop()
    // still ends the child.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  problem_ = "the service did not start: \"" + Output() + "\"";
  return false;
}

std::string WebServiceProcess::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

int WebServiceProcess::Stop() {
  return StopChild(pid_);
}

std::string WebServiceProcess::Output() const {
  return ReadFile(logPath_);
}

WebServiceProcess::ToolResult WebServiceProcess::Tool(const std::vector<std::string>& args) const {
  std::string command = Quote(CORVANTEL_WEB_BINARY) + " --db " + Quote(db_);
  for (const std::string& arg : args)
    command += " " + Quote(arg);
  // Errors go to their own file so that they come back apart from the normal output. Each call
  // overwrites that file, so calls on one object must not overlap.
  const std::string errPath = dir_.str() + "/tool.err";
  const RunResult run = RunCommand(command + " 2>" + Quote(errPath), false);
  return {run.exitCode, run.output, ReadFile(errPath)};
}

RawAnswer RawRequest(int port, const std::string& request, int timeoutSeconds) {
  RawAnswer answer;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return answer;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{timeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return answer;
  }
  std::string_view rest = request;
  while (!rest.empty()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection closed
    // by the service into an error return instead of a SIGPIPE that would end the test program.
    const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    // Falls through to reading, since the service may have answered before it took the whole
    // request.
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  std::string text;
  char buffer[8192];
  // Reads until the service closes the connection or one wait exceeds the timeout. A request that
  // leaves the connection open therefore returns only when the service gives up on it.
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Only the first blank line splits the text, so when several answers arrive on one connection
  // the later ones stay whole inside `body`.
  const std::size_t end = text.find("\r\n\r\n");
  if (!text.starts_with("HTTP/1.") || end == std::string::npos) return answer;
  answer.head = text.substr(0, end);
  answer.body = text.substr(end + 4);
  // In "HTTP/1.1 200 OK" the status code is the three characters from offset 9.
  answer.status = std::stoi(text.substr(9, 3));
  return answer;
}

// `target` goes into the request line as it is; the caller must have escaped it.
RawAnswer Get(int port, const std::string& target) {
  return RawRequest(port,
                    "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

}  // namespace testing_support
