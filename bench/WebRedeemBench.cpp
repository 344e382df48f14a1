// Redemptions per second through the whole web service (HTTP over loopback, keep-alive, SQLite
// in WAL mode on a temporary file), each benchmark thread one client with its own connection.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "server/common/LogQueue.h"
#include "server/web/CodeStore.h"
#include "server/web/WebServer.h"
#include "server/web/WebService.h"
#include "tests/support/TempDir.h"

namespace {

// One service for the whole program, its log thrown away.
struct Service {
  // The initialisers lean on each other: the log writes to devNull, the store's file lies in dir,
  // and the server takes both the service and the log.
  Service()
      : devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC)),
        log(devNull),
        store(dir.str() + "/codes.sqlite"),
        service(store, &server::CodeStore::Today),
        web(Settings(), service, log) {
    // A billion uses keeps this code paying 10 coins through the whole run, while the code below
    // starts with none left and is refused from the first request.
    server::CodeRecord plenty;
    plenty.code = "plenty";
    plenty.coins = 10;
    plenty.usesLeft = 1'000'000'000;
    store.Add(plenty);
    server::CodeRecord gone;
    gone.code = "gone";
    gone.usesLeft = 0;
    store.Add(gone);
    // Listening comes before the thread starts, so the port is known by the time the constructor
    // returns and clients read it.
    web.Listen();
    runner = std::thread([this] { web.Run(); });
  }
  // Stop has to come before join, since the runner thread ends only when Run returns.
  ~Service() {
    web.Stop();
    runner.join();
    ::close(devNull);
  }
  static server::WebServer::Settings Settings() {
    server::WebServer::Settings settings;
    // Port 0 lets the system pick a free port, so clients must ask web.port() for the real one.
    settings.port = 0;
    return settings;
  }

  // Members are built in this order and destroyed in reverse, so the directory outlives the
  // database inside it.
  testing_support::TempDir dir;
  int devNull;
  server::LogQueue log;
  server::CodeStore store;
  server::WebService service;
  server::WebServer web;
  std::thread runner;
};

Service& TheService() {
  // A function's static is built once even when 64 client threads arrive together; the others wait
  // for the first.
  static Service service;
  return service;
}

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot connect to the service");
  }
  // Each request is one small write that waits for an answer, so it must not be held back to be
  // merged with later data.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Sends one keep-alive request and reads its whole answer; the body.
std::string Ask(int fd, const std::string& request, std::string& pending) {
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  char buffer[4096];
  for (;;) {
    // With the blank line at 100 and a length of 2, the answer is whole at 106 bytes; anything
    // after that stays in pending for the next call.
    const std::size_t end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      const std::size_t at = pending.find("Content-Length: ");
      // The 16 skips the header's name, colon and space; stoul stops at the line end after the
      // digits.
      const std::size_t length = std::stoul(pending.substr(at + 16));
      if (pending.size() >= end + 4 + length) {
        std::string body = pending.substr(end + 4, length);
        pending.erase(0, end + 4 + length);
        return body;
      }
    }
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) throw std::runtime_error("the service closed the connection");
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

void Redeem(benchmark::State& state, const std::string& code, const std::string& expected) {
  // Connecting, and building the service on the first call, happens before the loop and so stays
  // out of the timing.
  const int fd = Connect(TheService().web.port());
  const std::string request =
      "GET /zelta/reward?code=" + code + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::string pending;
  for (auto _ : state) {
    const std::string body = Ask(fd, request, pending);
    if (body != expected) state.SkipWithError(("unexpected answer " + body).c_str());
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}

void BM_RedeemPaid(benchmark::State& state) {
  Redeem(state, "plenty", "10");
}
void BM_RedeemUsedUp(benchmark::State& state) {
  Redeem(state, "gone", "undefined");
}

}  // namespace

// Clients spend much of their time blocked on the socket, so the rate is taken from wall time and
// not from their CPU time.
BENCHMARK(BM_RedeemPaid)->Threads(1)->Threads(64)->UseRealTime();
BENCHMARK(BM_RedeemUsedUp)->Threads(64)->UseRealTime();
BENCHMARK_MAIN();
