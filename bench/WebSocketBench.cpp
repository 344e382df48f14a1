// Round trips of 40-byte binary messages through the local echo server, by the engine's
// WebSocket client and, in the same run, by a plain synchronous Beast client on the same
// server: the baseline for what the engine client's threads and queue cost. The batch argument
// is how many messages are in flight before waiting for their echoes: 1 measures strict
// request/answer latency, larger batches the pipelined rate a room connection sees.
// msgs_per_s counts messages sent (each also comes back).
#include <benchmark/benchmark.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/WebSocketClient.h"
#include "tests/support/WebSocketEchoServer.h"

namespace {

void BM_WebSocketEchoRoundTrips(benchmark::State& state) {
  const testing_support::WebSocketEchoServer server;
  engine::WebSocketClient client(server.Url());
  std::mutex mutex;  // pairs with `arrived`
  std::condition_variable arrived;
  std::atomic<std::int64_t> received{0};
  std::atomic<std::int64_t> awaited{0};
  client.onMessage = [&](const std::vector<std::uint8_t>&) {
    if (received.fetch_add(1) + 1 < awaited.load()) return;
    const std::lock_guard lock(mutex);
    arrived.notify_one();
  };
  if (!client.Connect()) {
    state.SkipWithError("could not connect to the local echo server");
    return;
  }
  const std::vector<std::uint8_t> message(40, 0x5A);
  const auto batch = static_cast<std::int64_t>(state.range(0));
  std::int64_t sent = 0;
  for (auto _ : state) {
    sent += batch;
    awaited.store(sent);
    for (std::int64_t i = 0; i < batch; ++i)
      client.Send(message);
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return received.load() >= sent; });
  }
  client.Close();
  state.SetItemsProcessed(sent);
  state.counters["msgs_per_s"] =
      benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
}

// The baseline: one thread writes the batch and reads the echoes itself, no queue, no hand-off.
void BM_PlainSyncBeastClientRoundTrips(benchmark::State& state) {
  namespace beast = boost::beast;
  using tcp = boost::asio::ip::tcp;
  const testing_support::WebSocketEchoServer server;
  boost::asio::io_context io;
  beast::websocket::stream<tcp::socket> ws(io);
  try {
    tcp::resolver resolver(io);
    boost::asio::connect(ws.next_layer(),
                         resolver.resolve("127.0.0.1", std::to_string(server.port())));
    ws.next_layer().set_option(tcp::no_delay(true));
    ws.handshake("127.0.0.1:" + std::to_string(server.port()), "/");
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  ws.binary(true);
  const std::vector<std::uint8_t> message(40, 0x5A);
  const auto batch = static_cast<std::int64_t>(state.range(0));
  beast::flat_buffer buffer;
  std::int64_t sent = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i)
      ws.write(boost::asio::buffer(message));
    for (std::int64_t i = 0; i < batch; ++i) {
      ws.read(buffer);
      buffer.consume(buffer.size());
    }
    sent += batch;
  }
  beast::error_code ignored;
  ws.close(beast::websocket::close_code::normal, ignored);
  state.SetItemsProcessed(sent);
  state.counters["msgs_per_s"] =
      benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WebSocketEchoRoundTrips)->Arg(1)->Arg(64)->Arg(1000)->UseRealTime();
BENCHMARK(BM_PlainSyncBeastClientRoundTrips)->Arg(1)->Arg(64)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
