/*
 * Ignores SIGPIPE for the process and writes a line straight to stdout with write, past stdio's
 * buffer.
 */
#include "server/common/ServerProcess.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace server {

void IgnoreSigpipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

void PrintLine(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // write may take only part of the text; the loop goes on with the rest.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace server
