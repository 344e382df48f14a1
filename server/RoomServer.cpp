// Under -fsanitize=thread GCC warns at each memory fence in Asio's handler calls, which
// ThreadSanitizer does not model; the hand-over itself goes through Asio's scheduler mutex,
// which it does see.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "server/RoomServer.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/FrameBatch.h"
#include "server/RoomHub.h"
#include "server/SendFlusher.h"
#include "server/TokenBucket.h"
#include "server/common/LogQueue.h"
#include "server/common/ServerProcess.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

// Most messages are a few dozen bytes: a small read slice keeps an idle connection small, and
// a buffer grown for a large message is given back once that message is handled.
constexpr std::size_t kReadChunk = std::size_t{4} * 1024;
// A refused socket is drained for this long after the answer, so the answer is not lost to a
// reset, and then closed.
constexpr auto kRefusalLinger = 2s;
constexpr std::string_view kSocketPath = "/socket.io/";
// A gathered write stops growing here, so the write-stall clock still times about one
// kernel buffer's worth of progress.
constexpr std::size_t kMaxBatchBytes = std::size_t{64} * 1024;
// The idle check looks this many times per idle timeout.
constexpr int kIdleChecksPerTimeout = 8;

// Cuts the query: "/rooms?x=1" gives "/rooms". Without a '?', find returns npos and substr keeps
// the whole text. The result points into the request and must not outlive it.
std::string_view PathOf(beast::string_view target) {
  const std::string_view text(target.data(), target.size());
  return text.substr(0, text.find('?'));
}

// The brackets let a port follow an IPv6 address without ambiguity, as in "[::1]:4567".
std::string HostText(const asio::ip::address& address) {
  return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

std::chrono::steady_clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

// The base64 text of 16 bytes: 22 characters of the alphabet and "==".
bool IsWebSocketKey(beast::string_view key) {
  if (key.size() != 24 || key.substr(22) != "==") return false;
  return std::all_of(key.begin(), key.begin() + 22, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
  });
}

}  // namespace

// The socket under a WebSocket, which first hands out the bytes that came in behind the
// upgrade request: the request is read before the WebSocket exists, and a client may send its
// first messages without waiting for the answer.
class PrefixedStream {
 public:
  using executor_type = beast::tcp_stream::executor_type;

  explicit PrefixedStream(tcp::socket socket) : next_(std::move(socket)) {}

  executor_type get_executor() noexcept { return next_.get_executor(); }
  beast::tcp_stream& next_layer() noexcept { return next_; }
  const beast::tcp_stream& next_layer() const noexcept { return next_; }

  template <class ConstBufferSequence>
  void SetPrefix(const ConstBufferSequence& bytes) {
    prefix_.resize(asio::buffer_size(bytes));
    asio::buffer_copy(asio::buffer(prefix_), bytes);
    prefixAt_ = 0;
  }

  template <class MutableBufferSequence, class ReadHandler>
  BOOST_BEAST_ASYNC_RESULT2(ReadHandler)
  async_read_some(const MutableBufferSequence& buffers, ReadHandler&& handler) {
    if (prefixAt_ >= prefix_.size()) {
      return next_.async_read_some(buffers, std::forward<ReadHandler>(handler));
    }
    const std::size_t n = asio::buffer_copy(buffers, asio::buffer(prefix_) + prefixAt_);
    prefixAt_ += n;
    if (prefixAt_ >= prefix_.size()) {
      prefix_ = {};
      prefixAt_ = 0;
    }
    return asio::async_initiate<ReadHandler, void(beast::error_code, std::size_t)>(
        [](auto&& done, const executor_type& executor, std::size_t bytes) {
          asio::post(executor, beast::bind_front_handler(std::forward<decltype(done)>(done),
                                                         beast::error_code{}, bytes));
        },
        handler, get_executor(), n);
  }

  template <class ConstBufferSequence, class WriteHandler>
  BOOST_BEAST_ASYNC_RESULT2(WriteHandler)
  async_write_some(const ConstBufferSequence& buffers, WriteHandler&& handler) {
    if (!kick_) return next_.async_write_some(buffers, std::forward<WriteHandler>(handler));
    const std::size_t n = asio::buffer_size(buffers);
    const std::size_t at = outbox_.size();
    outbox_.resize(at + n);
    asio::buffer_copy(asio::buffer(outbox_.data() + at, n), buffers);
    // The WebSocket layer writes each frame whole in one call, so its first byte is the
    // frame's: nothing may follow a close frame.
    constexpr unsigned kCloseOpcode = 0x8;
    if (framing_ && n > 0 && (static_cast<unsigned char>(outbox_[at]) & 0x0F) == kCloseOpcode) {
      closeQueued_ = true;
    }
    kick_();
    return asio::async_initiate<WriteHandler, void(beast::error_code, std::size_t)>(
        [](auto&& done, const executor_type& executor, std::size_t bytes) {
          asio::post(executor, beast::bind_front_handler(std::forward<decltype(done)>(done),
                                                         beast::error_code{}, bytes));
        },
        handler, get_executor(), n);
  }

  // From the upgrade on, what the WebSocket layer writes (its answer, pongs, close frames)
  // waits here for the session's next gathered write, so it never interleaves with one;
  // `kick` wakes the writer.
  void UseOutbox(std::function<void()> kick) { kick_ = std::move(kick); }
  // The upgrade's answer is out of the way: what comes now is frames.
  void FramesFollow() { framing_ = true; }
  bool closeQueued() const { return closeQueued_; }
  // The writer takes what waits, for the write it starts now.
  std::string TakeOutbox() {
    inFlight_ = !outbox_.empty();
    return std::exchange(outbox_, {});
  }
  // That write has ended: what waited on the outbox being written runs.
  void OutboxWritten() {
    inFlight_ = false;
    if (!outbox_.empty()) return;
    std::vector<std::function<void()>> waiting = std::move(afterFlush_);
    afterFlush_.clear();
    for (auto& then : waiting)
      then();
  }
  bool Flushing() const { return inFlight_ || !outbox_.empty(); }
  bool OutboxWaiting() const { return !outbox_.empty(); }
  void AfterFlush(std::function<void()> then) { afterFlush_.push_back(std::move(then)); }

 private:
  beast::tcp_stream next_;
  std::function<void()> kick_;
  std::string outbox_;
  bool inFlight_ = false;  // the writer's current write holds outbox bytes
  bool framing_ = false;
  bool closeQueued_ = false;
  std::vector<std::function<void()>> afterFlush_;
  std::vector<std::uint8_t> prefix_;
  std::size_t prefixAt_ = 0;
};

// How a WebSocket on a PrefixedStream closes: as on the socket itself.
void teardown(beast::role_type role, PrefixedStream& stream, beast::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), ec);
}

// Only once the close frame waiting in the outbox is on the wire: the teardown shuts the
// sending side.
template <class TeardownHandler>
void async_teardown(beast::role_type role, PrefixedStream& stream, TeardownHandler&& handler) {
  using boost::beast::websocket::async_teardown;
  if (stream.Flushing()) {
    auto held =
        std::make_shared<std::decay_t<TeardownHandler>>(std::forward<TeardownHandler>(handler));
    stream.AfterFlush([role, &stream, held] {
      using boost::beast::websocket::async_teardown;
      async_teardown(role, stream.next_layer(), std::move(*held));
    });
    return;
  }
  async_teardown(role, stream.next_layer(), std::forward<TeardownHandler>(handler));
}

class WsSession;

// Why a new socket is turned away before its request is read.
enum class Admission { kTaken, kServerFull, kAddressFull };

struct RoomServer::Impl {
  explicit Impl(const RoomServerOptions& opts)
      : options(opts),
        hub(RoomHub::Settings{opts.roomCapacity, opts.maxObjects, opts.maxMessageBytes}) {
    int threads = options.threads;
    if (threads <= 0) {
      threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1U, 8U));
    }
    for (int i = 0; i < threads; ++i) {
      workers.push_back(std::make_unique<asio::io_context>(1));
      guards.emplace_back(workers.back()->get_executor());
      if (options.sendWindow > 0) {
        flushers.push_back(
            std::make_unique<SendFlusher>(*workers.back(), Seconds(options.sendWindow)));
      }
    }
  }

  // First, so it outlives every connection that logs; a worker only queues a line.
  LogQueue log;
  RoomServerOptions options;
  RoomHub hub;
  std::atomic<std::uint64_t> accepted{0};
  std::atomic<std::uint64_t> rejected{0};
  std::atomic<std::uint64_t> joinDeadlines{0};  // closed for not joining in time
  std::atomic<std::uint64_t> sent{0};           // messages written to clients
  std::atomic<std::uint64_t> writes{0};         // gathered writes that carried them
  std::atomic<std::int64_t> readBuffers{0};     // bytes the connections' read buffers hold
  std::atomic<bool> stopping{false};
  // Set once the threads have ended: messages are no longer queued, so tearing down the
  // connections that remain posts nothing to a dying io_context.
  std::atomic<bool> torndown{false};
  std::mutex sessionsMutex;
  std::unordered_map<std::uint64_t, std::weak_ptr<WsSession>> sessions;  // open WebSockets
  std::uint64_t nextSession = 1;                                         // under sessionsMutex
  // Every WebSocket-port socket from its accept to its end, handshakes included, in all and
  // per remote address: the limits count what holds a descriptor, not only joined clients.
  mutable std::mutex socketsMutex;
  int sockets = 0;                                         // under socketsMutex
  std::unordered_map<std::string, int> socketsPerAddress;  // under socketsMutex

  // Declared after the hub so they go first: the connections they still hold die while the
  // hub lives. `io` runs the listeners; each worker runs its share of the connections on one
  // thread of its own, which spreads the sends (the bulk of the work) evenly over the threads.
  // The workers outlive `io`, whose pending accept holds a socket of one of them.
  std::vector<std::unique_ptr<asio::io_context>> workers;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  // The send window of each worker, when there is one; they go before their workers.
  std::vector<std::unique_ptr<SendFlusher>> flushers;
  std::atomic<std::size_t> nextWorker{0};
  asio::io_context io;
  // Listeners, timers, signals and the stop run on this strand, whichever thread wakes.
  asio::strand<asio::io_context::executor_type> control{asio::make_strand(io)};
  std::optional<tcp::acceptor> wsAcceptor;
  std::optional<tcp::acceptor> httpAcceptor;
  asio::steady_timer retryTimer{control};
  asio::steady_timer graceTimer{control};
  asio::signal_set signals{control, SIGINT, SIGTERM};

  void Accept(tcp::acceptor& acceptor, bool webSocket);
  Admission Admit(const std::string& address);
  void Release(const std::string& address);
  void StopAll();
  void BeginStop();
  void SessionEnded(std::uint64_t key);
  std::string RoomListJson() const;
  std::string StatsJson() const;
};

// One WebSocket client. Reads and writes run on the connection's strand; Deliver comes from
// any thread and only queues.
class WsSession final : public std::enable_shared_from_this<WsSession>,
                        public RoomPeer,
                        public Flushable {
 public:
  WsSession(tcp::socket socket, RoomServer::Impl& server, SendFlusher* flusher)
      : server_(server),
        flusher_(flusher),
        ws_(std::move(socket)),
        joinTimer_(ws_.get_executor()),
        idleCheck_(ws_.get_executor()),
        bucket_(server.options.messageRate, server.options.messageBurst) {}

  ~WsSession() override {
    if (client_) server_.hub.Disconnect(*client_);
    if (counted_) server_.Release(address_);
  }

  void Start() {
    beast::error_code ec;
    tcp::socket& socket = beast::get_lowest_layer(ws_).socket();
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    address_ = ec ? "?" : peer.address().to_string();
    remote_ = ec ? "?" : fmt::format("{}:{}", HostText(peer.address()), peer.port());
    socket.set_option(tcp::no_delay(true), ec);
    if (server_.options.sendBuffer > 0) {
      socket.set_option(asio::socket_base::send_buffer_size(server_.options.sendBuffer), ec);
    }
    switch (server_.Admit(address_)) {
      case Admission::kTaken:
        counted_ = true;
        break;
      case Admission::kServerFull:
        server_.rejected.fetch_add(1);
        server_.log.Write(fmt::format("refused {}: server full ({} connections)", remote_,
                                      server_.options.maxClients));
        Refuse(http::status::service_unavailable, "the server is full\n");
        return;
      case Admission::kAddressFull:
        server_.rejected.fetch_add(1);
        server_.log.Write(fmt::format("refused {}: {} connections from this address already",
                                      remote_, server_.options.maxPerAddress));
        Refuse(http::status::too_many_requests, "too many connections from this address\n");
        return;
    }
    beast::get_lowest_layer(ws_).expires_after(Seconds(server_.options.handshakeTimeout));
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.options.maxHeaderBytes));
    http::async_read_header(beast::get_lowest_layer(ws_), handshakeBuffer_, *parser_,
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                              self->OnRequest(error);
                            });
  }

  void Deliver(const Message& message) override { Enqueue(message, 0); }
  void DeliverState(const Message& message, std::uint64_t object) override {
    Enqueue(message, object);
  }

  // On the strand: a normal close handshake; the read loop ends when it completes.
  void CloseGracefully(websocket::close_code code, std::string_view reason) {
    if (closeRequested_ || client_ == nullptr || finished_) return;
    closeRequested_ = true;
    if (closeReason_.empty()) closeReason_ = reason;
    ws_.async_close(code, [self = shared_from_this()](beast::error_code) {});
  }

  asio::any_io_executor executor() { return ws_.get_executor(); }

  // The send window has passed: what waits goes out, on the strand.
  void Flush() override {
    asio::dispatch(ws_.get_executor(), [self = shared_from_this()] { self->WriteNext(); });
  }

 private:
  using Clock = std::chrono::steady_clock;

  // One message waiting to be sent; `object` is nonzero for an object's state, which a newer
  // state of that object replaces and which goes stale.
  struct Outgoing {
    Message bytes;
    std::uint64_t object = 0;
    Clock::time_point queued{};
  };

  void OnRequest(beast::error_code ec) {
    if (ec == http::error::header_limit) {
      Refuse(http::status::request_header_fields_too_large, "the request header is too large\n");
      return;
    }
    // Gone or silent: nobody to answer.
    if (ec == beast::error::timeout || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == http::error::end_of_stream ||
        ec == http::error::partial_message || ec == asio::error::operation_aborted) {
      return;
    }
    if (ec) {
      Refuse(http::status::bad_request, "not an HTTP request\n");
      return;
    }
    const http::request<http::empty_body>& request = parser_->get();
    if (request.method() != http::verb::get) {
      Refuse(http::status::method_not_allowed, "only GET upgrades to a WebSocket\n", "GET");
      return;
    }
    if (parser_->chunked() || parser_->content_length().value_or(0) > 0) {
      Refuse(http::status::payload_too_large, "an upgrade request has no body\n");
      return;
    }
    if (!websocket::is_upgrade(request)) {
      Refuse(http::status::bad_request, "a WebSocket upgrade is expected here\n");
      return;
    }
    if (PathOf(request.target()) != kSocketPath) {
      Refuse(http::status::not_found, "not found\n");
      return;
    }
    if (server_.stopping) {
      Refuse(http::status::service_unavailable, "the server is stopping\n");
      return;
    }
    if (!IsWebSocketKey(request[http::field::sec_websocket_key])) {
      Refuse(http::status::bad_request, "the Sec-WebSocket-Key is not 16 bytes in base64\n");
      return;
    }
    // What the client sent right behind its request is the start of its first messages.
    ws_.next_layer().SetPrefix(handshakeBuffer_.data());
    handshakeBuffer_ = beast::flat_buffer{};
    beast::get_lowest_layer(ws_).expires_never();
    // Liveness is our own periodic check (StartIdleCheck): the WebSocket layer's timer is
    // re-armed on every read.
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = Seconds(server_.options.handshakeTimeout);
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.read_message_max(server_.options.closeAboveBytes);
    ws_.auto_fragment(false);
    ws_.binary(true);
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      ++heard_;
      // The client counts a binary PONG as the answer to its ping round.
      if (kind != websocket::frame_type::ping) return;
      if (bucket_.Take(Clock::now())) {
        Deliver(RoomHub::Pong());
      } else {
        server_.hub.drops().rateLimited.fetch_add(1);
      }
    });
    // The stream lives as long as the session, and the writer it wakes holds the session.
    ws_.next_layer().UseOutbox([this] { KickWriter(); });
    ws_.async_accept(
        request, [self = shared_from_this()](beast::error_code error) { self->OnAccept(error); });
  }

  // Answers with `status` and closes, after reading what the client still sends for a moment
  // (closing with unread data would reset the connection and lose the answer).
  void Refuse(http::status status, std::string text, std::string_view allow = {}) {
    auto response = std::make_shared<http::response<http::string_body>>(status, 11);
    response->set(http::field::content_type, "text/plain; charset=utf-8");
    if (!allow.empty())
      response->set(http::field::allow, beast::string_view(allow.data(), allow.size()));
    response->keep_alive(false);
    response->body() = std::move(text);
    response->prepare_payload();
    beast::tcp_stream& stream = beast::get_lowest_layer(ws_);
    stream.expires_after(kRefusalLinger);
    http::async_write(stream, *response,
                      [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                        if (ec) return;
                        beast::error_code ignored;
                        beast::get_lowest_layer(self->ws_).socket().shutdown(
                            tcp::socket::shutdown_send, ignored);
                        self->Linger();
                      });
  }

  void Linger() {
    handshakeBuffer_.clear();
    beast::get_lowest_layer(ws_).async_read_some(
        handshakeBuffer_.prepare(512),
        [self = shared_from_this()](beast::error_code ec, std::size_t) {
          if (!ec) self->Linger();
        });
  }

  void OnAccept(beast::error_code ec) {
    parser_.reset();
    if (ec) return;
    ws_.next_layer().FramesFollow();
    server_.accepted.fetch_add(1);
    {
      const std::lock_guard lock(server_.sessionsMutex);
      key_ = server_.nextSession++;
      server_.sessions.emplace(key_, weak_from_this());
    }
    {
      const std::lock_guard lock(queueMutex_);
      open_ = true;
    }
    client_ = server_.hub.Connect(*this);
    server_.log.Write(fmt::format("open {} from {}", client_->id(), remote_));
    if (server_.options.joinTimeout > 0) {
      joinTimer_.expires_after(Seconds(server_.options.joinTimeout));
      joinTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
        if (error || self->finished_ || self->client_->inRoom()) return;
        self->server_.joinDeadlines.fetch_add(1);
        self->CloseGracefully(websocket::close_code::policy_error, "did not join in time");
      });
    }
    lastHeard_ = Clock::now();
    WaitForIdleCheck(lastHeard_ + IdlePeriod());
    ReadMore();
  }

  Clock::duration IdlePeriod() const {
    return std::max<Clock::duration>(Seconds(server_.options.idleTimeout) / kIdleChecksPerTimeout,
                                     1ms);
  }

  // Reads only count; this looks at the count now and then. Nothing heard for half the idle
  // time sends a ping, for the whole of it ends the connection.
  void WaitForIdleCheck(Clock::time_point at) {
    idleCheck_.expires_at(at);
    idleCheck_.async_wait([self = shared_from_this(), at](beast::error_code ec) {
      if (ec || self->finished_) return;
      const Clock::time_point now = Clock::now();
      const Clock::duration idle = Seconds(self->server_.options.idleTimeout);
      if (self->heard_ != self->heardSeen_) {
        self->heardSeen_ = self->heard_;
        self->lastHeard_ = now;
        self->pinged_ = false;
      } else if (now - self->lastHeard_ >= idle) {
        if (self->closeReason_.empty()) {
          self->closeReason_ = beast::error_code(beast::error::timeout).message();
        }
        beast::get_lowest_layer(self->ws_).close();
        return;
      } else if (now - self->lastHeard_ >= idle / 2 && !self->pinged_) {
        self->pinged_ = true;
        self->pingDue_ = true;
        self->KickWriter();
      }
      self->WaitForIdleCheck(std::max(at + self->IdlePeriod(), now));
    });
  }

  // Exactly one read is outstanding: OnRead starts the next one after it has dealt with the last,
  // so messages of one client reach the hub one at a time and in order.
  void ReadMore() {
    ws_.async_read_some(
        message_, kReadChunk,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec) {
      Finish(ec);
      return;
    }
    ++heard_;
    // Past the limit the message is read on but not kept, so the connection survives it.
    if (message_.size() > server_.options.maxMessageBytes) {
      oversize_ = true;
      message_.clear();
    }
    if (ws_.is_message_done()) {
      if (!bucket_.Take(Clock::now())) {
        server_.hub.drops().rateLimited.fetch_add(1);
      } else if (oversize_) {
        server_.hub.drops().oversize.fetch_add(1);
      } else if (ws_.got_text()) {
        OnText();
      } else {
        const auto data = message_.cdata();
        server_.hub.Receive(*client_,
                            std::span(static_cast<const std::uint8_t*>(data.data()), data.size()));
      }
      message_.clear();
      if (message_.capacity() > kReadChunk) message_.shrink_to_fit();
      oversize_ = false;
      AccountReadBuffer(message_.capacity());
    }
    ReadMore();
  }

  void AccountReadBuffer(std::size_t held) {
    server_.readBuffers.fetch_add(static_cast<std::int64_t>(held) -
                                  static_cast<std::int64_t>(readBufferHeld_));
    readBufferHeld_ = held;
  }

  void OnText() {
    const auto data = message_.cdata();
    const std::string_view text(static_cast<const char*>(data.data()), data.size());
    // The client's goodbye: engine MESSAGE, then disconnect, in the text encoding.
    if (text == "41") {
      CloseGracefully(websocket::close_code::normal, "said goodbye");
      return;
    }
    server_.hub.drops().malformed.fetch_add(1);
  }

  void Enqueue(const Message& message, std::uint64_t object) {
    const std::lock_guard lock(queueMutex_);
    if (!open_ || server_.torndown) return;
    const Clock::time_point now = Clock::now();
    if (writing_ && !stallClosing_ && now - writeStarted_ > Seconds(server_.options.writeStall)) {
      // Its write has hung that long: the client stopped reading.
      stallClosing_ = true;
      asio::post(ws_.get_executor(), [self = shared_from_this()] {
        self->closeReason_ = "stopped reading";
        beast::get_lowest_layer(self->ws_).close();
      });
    }
    if (object != 0) {
      const auto waiting = FindWaiting(object);
      if (waiting != waitingState_.end()) {
        Outgoing& slot = queue_[waiting->second - popped_];
        queuedBytes_ = queuedBytes_ - slot.bytes->size() + message->size();
        slot.bytes = message;
        slot.queued = now;
        server_.hub.drops().superseded.fetch_add(1);
        return;
      }
    }
    if (queue_.size() >= server_.options.queueMessages ||
        queuedBytes_ + message->size() > server_.options.queueBytes) {
      server_.hub.drops().sendQueueFull.fetch_add(1);
      return;
    }
    if (object != 0) waitingState_.emplace_back(object, popped_ + queue_.size());
    queue_.push_back(Outgoing{message, object, now});
    queuedBytes_ += message->size();
    if (!writing_) {
      writing_ = true;
      writeStarted_ = now;  // the stall clock starts now, not at the last write long ago
      if (flusher_ != nullptr) {
        flusher_->Schedule(shared_from_this());
      } else {
        asio::post(ws_.get_executor(), [self = shared_from_this()] { self->WriteNext(); });
      }
    }
  }

  // Under queueMutex_. A linear search: a connection has a state waiting for each moving
  // object of its room at most, a handful, and this costs no allocation per message.
  std::vector<std::pair<std::uint64_t, std::uint64_t>>::iterator FindWaiting(std::uint64_t object) {
    return std::find_if(waitingState_.begin(), waitingState_.end(),
                        [object](const auto& entry) { return entry.first == object; });
  }

  // Under queueMutex_: takes the front entry out of the queue.
  Outgoing PopFront() {
    Outgoing front = std::move(queue_.front());
    queue_.pop_front();
    ++popped_;
    queuedBytes_ -= front.bytes->size();
    if (front.object != 0) {
      const auto waiting = FindWaiting(front.object);
      if (waiting != waitingState_.end()) {
        *waiting = waitingState_.back();
        waitingState_.pop_back();
      }
    }
    return front;
  }

  // Any thread: makes sure a write is under way or coming.
  void KickWriter() {
    const std::lock_guard lock(queueMutex_);
    if (writing_) return;
    writing_ = true;
    writeStarted_ = Clock::now();
    asio::post(ws_.get_executor(), [self = shared_from_this()] { self->WriteNext(); });
  }

  // On the strand, with no write under way: everything waiting goes out in one write — the
  // WebSocket layer's own frames first, then the queued messages.
  void WriteNext() {
    PrefixedStream& stream = ws_.next_layer();
    batch_.Clear();
    batch_.AddFramed(stream.TakeOutbox());
    if (pingDue_ && !stream.closeQueued()) {
      static constexpr char kPing[] = {static_cast<char>(0x89), 0x00};
      batch_.AddFramed(std::string_view(kPing, sizeof kPing));
    }
    pingDue_ = false;
    {
      const std::lock_guard lock(queueMutex_);
      const Clock::time_point now = Clock::now();
      const auto maxAge = Seconds(server_.options.queueAge);
      // Nothing goes after a close frame.
      if (stream.closeQueued()) ClearQueue();
      while (!queue_.empty() && open_ && batch_.bytes() < kMaxBatchBytes) {
        Outgoing next = PopFront();
        // A position that waited this long is worse than none: the next one is on its way.
        if (next.object != 0 && now - next.queued > maxAge) {
          server_.hub.drops().stale.fetch_add(1);
          continue;
        }
        batch_.AddBinary(next.bytes);
      }
      if (batch_.empty()) {
        writing_ = false;
        return;
      }
      writeStarted_ = now;
    }
    server_.writes.fetch_add(1, std::memory_order_relaxed);
    asio::async_write(
        beast::get_lowest_layer(ws_), batch_.Buffers(),
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnWrite(ec); });
  }

  void OnWrite(beast::error_code ec) {
    ws_.next_layer().OutboxWritten();
    if (ec) {
      {
        const std::lock_guard lock(queueMutex_);
        writing_ = false;
        ClearQueue();
      }
      // The read side ends the session; make sure it notices.
      beast::get_lowest_layer(ws_).close();
      return;
    }
    server_.sent.fetch_add(batch_.messages(), std::memory_order_relaxed);
    // With a send window, what came during the write waits for the next window, so it leaves
    // with what comes after it; a batch that hit its cap is a backlog and goes on at once, as
    // does the WebSocket layer's own (a close, a pong).
    if (flusher_ != nullptr && batch_.bytes() < kMaxBatchBytes && !pingDue_ &&
        !ws_.next_layer().OutboxWaiting()) {
      const std::lock_guard lock(queueMutex_);
      if (queue_.empty()) {
        writing_ = false;
        return;
      }
      writeStarted_ = Clock::now();
      flusher_->Schedule(shared_from_this());
      return;
    }
    WriteNext();
  }

  // Under queueMutex_.
  void ClearQueue() {
    popped_ += queue_.size();
    queue_.clear();
    waitingState_.clear();
    queuedBytes_ = 0;
  }

  void Finish(beast::error_code ec) {
    if (finished_) return;
    finished_ = true;
    joinTimer_.cancel();
    idleCheck_.cancel();
    AccountReadBuffer(0);
    {
      const std::lock_guard lock(queueMutex_);
      open_ = false;
      ClearQueue();
    }
    std::string reason = closeReason_;
    if (ec == websocket::error::closed) {
      const websocket::close_reason& why = ws_.reason();
      const std::string code = fmt::format("closed {}", static_cast<int>(why.code));
      reason = reason.empty() ? code : reason + ", " + code;
    } else if (reason.empty()) {
      reason = ec.message();
    }
    const std::string id = client_->id();
    server_.hub.Disconnect(*client_);
    server_.log.Write(fmt::format("close {} from {} ({})", id, remote_, reason));
    server_.SessionEnded(key_);
  }

  RoomServer::Impl& server_;
  SendFlusher* flusher_;  // its worker's send window; null: every wake-up writes at once
  websocket::stream<PrefixedStream> ws_;
  asio::steady_timer joinTimer_;
  asio::steady_timer idleCheck_;
  TokenBucket bucket_;
  std::string address_;
  std::string remote_;
  bool counted_ = false;  // holds a place in the socket counts
  beast::flat_buffer handshakeBuffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  beast::flat_buffer message_;
  std::size_t readBufferHeld_ = 0;  // message_'s capacity as last counted in readBuffers
  bool oversize_ = false;
  bool closeRequested_ = false;
  bool finished_ = false;
  std::string closeReason_;
  std::uint64_t key_ = 0;
  std::unique_ptr<RoomHub::Client> client_;
  // On the strand: liveness and the write under way.
  std::uint64_t heard_ = 0;      // reads and control frames, ever
  std::uint64_t heardSeen_ = 0;  // heard_ at the last check that found news
  Clock::time_point lastHeard_{};
  bool pinged_ = false;   // a keep-alive ping went since lastHeard_
  bool pingDue_ = false;  // the next write carries a ping
  FrameBatch batch_;      // being written

  std::mutex queueMutex_;  // guards the fields below
  bool open_ = false;
  bool writing_ = false;
  bool stallClosing_ = false;
  std::deque<Outgoing> queue_;  // waiting; the one being written is out of it
  std::uint64_t popped_ = 0;    // entries ever taken out: the queue position of a number
  // The waiting states: object, and the number of its entry.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> waitingState_;
  std::size_t queuedBytes_ = 0;
  Clock::time_point writeStarted_{};
};

// One HTTP client of the room list; keep-alive requests are answered in turn.
class HttpSession final : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, RoomServer::Impl& server)
      : server_(server), stream_(std::move(socket)) {}

  void Start() { ReadRequest(); }

 private:
  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.options.maxHeaderBytes));
    parser_->body_limit(0);
    stream_.expires_after(Seconds(server_.options.handshakeTimeout));
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
        ec == http::error::partial_message || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::error::operation_aborted) {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    response_ = {};
    response_.version(11);
    if (ec) {
      // Answered, then closed: the rest of what it sent cannot be read as requests.
      response_.keep_alive(false);
      response_.set(http::field::content_type, "text/plain; charset=utf-8");
      if (ec == http::error::header_limit) {
        response_.result(http::status::request_header_fields_too_large);
        response_.body() = "the request header is too large\n";
      } else if (ec == http::error::body_limit) {
        response_.result(http::status::payload_too_large);
        response_.body() = "requests here have no body\n";
      } else {
        response_.result(http::status::bad_request);
        response_.body() = "not an HTTP request\n";
      }
      response_.prepare_payload();
      http::async_write(stream_, response_,
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                          self->OnWrite(error);
                        });
      return;
    }
    const http::request<http::empty_body>& request = parser_->get();
    response_.version(request.version());
    response_.keep_alive(request.keep_alive());
    const std::string_view path = PathOf(request.target());
    const bool head = request.method() == http::verb::head;
    if (request.method() != http::verb::get && !head) {
      response_.result(http::status::method_not_allowed);
      response_.set(http::field::allow, "GET, HEAD");
      response_.set(http::field::content_type, "text/plain; charset=utf-8");
      response_.body() = "only GET and HEAD\n";
    } else if (path == "/rooms" || path == "/stats") {
      response_.result(http::status::ok);
      response_.set(http::field::content_type, "application/json");
      response_.body() = path == "/rooms" ? server_.RoomListJson() : server_.StatsJson();
    } else {
      response_.result(http::status::not_found);
      response_.set(http::field::content_type, "text/plain; charset=utf-8");
      response_.body() = "not found\n";
    }
    response_.prepare_payload();
    if (head) response_.body().clear();  // the length stays that of the GET answer
    http::async_write(stream_, response_,
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                        self->OnWrite(error);
                      });
  }

  void OnWrite(beast::error_code ec) {
    if (ec) return;
    if (!response_.keep_alive() || server_.stopping) {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      // What it sent beyond the answered request is read away before the close, which would
      // otherwise reset the connection and could lose the answer.
      stream_.expires_after(kRefusalLinger);
      Linger();
      return;
    }
    ReadRequest();
  }

  void Linger() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(512),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (!ec) self->Linger();
                            });
  }

  RoomServer::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  http::response<http::string_body> response_;
};

void RoomServer::Impl::Accept(tcp::acceptor& acceptor, bool webSocket) {
  const std::size_t index = nextWorker.fetch_add(1) % workers.size();
  asio::io_context& worker = *workers[index];
  SendFlusher* const flusher = flushers.empty() ? nullptr : flushers[index].get();
  acceptor.async_accept(asio::make_strand(worker), [this, &acceptor, webSocket, flusher](
                                                       beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || stopping) return;
    if (ec) {
      // Out of file descriptors, most likely: wait a little instead of spinning.
      log.Write(fmt::format("accept failed: {}", ec.message()));
      retryTimer.expires_after(100ms);
      retryTimer.async_wait([this, &acceptor, webSocket](beast::error_code error) {
        if (!error) Accept(acceptor, webSocket);
      });
      return;
    }
    if (webSocket) {
      std::make_shared<WsSession>(std::move(socket), *this, flusher)->Start();
    } else {
      std::make_shared<HttpSession>(std::move(socket), *this)->Start();
    }
    Accept(acceptor, webSocket);
  });
}

Admission RoomServer::Impl::Admit(const std::string& address) {
  const std::lock_guard lock(socketsMutex);
  if (sockets >= options.maxClients) return Admission::kServerFull;
  int& fromAddress = socketsPerAddress[address];
  if (options.maxPerAddress > 0 && fromAddress >= options.maxPerAddress) {
    if (fromAddress == 0) socketsPerAddress.erase(address);
    return Admission::kAddressFull;
  }
  ++sockets;
  ++fromAddress;
  return Admission::kTaken;
}

void RoomServer::Impl::Release(const std::string& address) {
  const std::lock_guard lock(socketsMutex);
  --sockets;
  const auto found = socketsPerAddress.find(address);
  if (found != socketsPerAddress.end() && --found->second <= 0) socketsPerAddress.erase(found);
}

void RoomServer::Impl::BeginStop() {
  if (stopping.exchange(true)) return;
  beast::error_code ignored;
  signals.cancel(ignored);
  retryTimer.cancel();
  if (wsAcceptor) wsAcceptor->close(ignored);
  if (httpAcceptor) httpAcceptor->close(ignored);
  std::vector<std::shared_ptr<WsSession>> open;
  {
    const std::lock_guard lock(sessionsMutex);
    for (const auto& [key, weak] : sessions) {
      if (auto session = weak.lock()) open.push_back(std::move(session));
    }
  }
  if (open.empty()) {
    StopAll();
    return;
  }
  for (const std::shared_ptr<WsSession>& session : open) {
    asio::post(session->executor(), [session] {
      session->CloseGracefully(websocket::close_code::going_away, "server stopping");
    });
  }
  graceTimer.expires_after(Seconds(options.shutdownGrace));
  graceTimer.async_wait([this](beast::error_code) { StopAll(); });
}

void RoomServer::Impl::SessionEnded(std::uint64_t key) {
  bool last = false;
  {
    // Erasing and testing under one lock means that the session removing the last entry sees the
    // map empty. While the server is not stopping, an empty map has no consequence.
    const std::lock_guard lock(sessionsMutex);
    sessions.erase(key);
    last = sessions.empty();
  }
  if (last && stopping) StopAll();
}

// May be called from any thread, and again without harm. Each run() returns without executing its
// remaining handlers; connections still held by those handlers are destroyed with their
// io_context.
void RoomServer::Impl::StopAll() {
  io.stop();
  for (const std::unique_ptr<asio::io_context>& worker : workers)
    worker->stop();
}

std::string RoomServer::Impl::RoomListJson() const {
  // Starting from an explicit array makes an empty list "[]" instead of "null"; ordered_json keeps
  // the fields in the order written.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RoomInfo& room : hub.Rooms()) {
    list.push_back({{"name", room.name}, {"capacity", room.capacity}, {"count", room.count}});
  }
  return list.dump();
}

std::string RoomServer::Impl::StatsJson() const {
  int open = 0;
  {
    const std::lock_guard lock(socketsMutex);
    open = sockets;
  }
  return fmt::format(
      R"({{"clients":{},"sockets":{},"rooms":{},"accepted":{},"rejected":{},"joinDeadlines":{},)"
      R"("sent":{},"writes":{},"readBufferBytes":{},"dropped":{}}})",
      hub.connectedClients(), open, hub.Rooms().size(), accepted.load(), rejected.load(),
      joinDeadlines.load(), sent.load(), writes.load(), readBuffers.load(), hub.drops().Json());
}

RoomServer::RoomServer(const RoomServerOptions& options) : impl_(std::make_unique<Impl>(options)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
RoomServer::~RoomServer() = default;

void RoomServer::Listen() {
  beast::error_code ec;
  const asio::ip::address address = asio::ip::make_address(impl_->options.bind, ec);
  if (ec) throw std::runtime_error("--bind: \"" + impl_->options.bind + "\" is not an address");
  const auto open = [&](std::optional<tcp::acceptor>& acceptor, int port, const char* what) {
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor.emplace(impl_->control);
    beast::error_code error;
    acceptor->open(endpoint.protocol(), error);
    if (!error) acceptor->set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor->bind(endpoint, error);
    if (!error) acceptor->listen(asio::socket_base::max_listen_connections, error);
    if (error) {
      throw std::runtime_error(fmt::format("cannot listen for {} on {}:{}: {}", what,
                                           HostText(address), port, error.message()));
    }
  };
  open(impl_->wsAcceptor, impl_->options.wsPort, "WebSocket clients");
  open(impl_->httpAcceptor, impl_->options.httpPort, "the room list");
  // Whole and at once, without a timestamp: starters read the ports from it.
  PrintLine(fmt::format("corvantel-rooms listening ws://{0}:{1}{2} http://{0}:{3}/rooms",
                        HostText(address), wsPort(), kSocketPath, httpPort()));
}

int RoomServer::wsPort() const {
  return impl_->wsAcceptor ? impl_->wsAcceptor->local_endpoint().port() : 0;
}

int RoomServer::httpPort() const {
  return impl_->httpAcceptor ? impl_->httpAcceptor->local_endpoint().port() : 0;
}

// Needs a successful Listen first, since both acceptors are dereferenced. The calling thread runs
// the listeners while each worker has a thread of its own; StopAll makes all of them return.
void RoomServer::Run() {
  Impl& impl = *impl_;
  impl.signals.async_wait([&impl](beast::error_code ec, int) {
    if (!ec) impl.BeginStop();
  });
  impl.Accept(*impl.wsAcceptor, true);
  impl.Accept(*impl.httpAcceptor, false);
  std::vector<std::thread> pool;
  pool.reserve(impl.workers.size());
  for (const std::unique_ptr<asio::io_context>& worker : impl.workers)
    pool.emplace_back([&context = *worker] { context.run(); });
  impl.io.run();
  for (std::thread& thread : pool)
    thread.join();
  // Set only after the joins, when no worker runs any more; from then on Deliver discards messages
  // while the remaining sessions are torn down.
  impl.torndown = true;
}

void RoomServer::Stop() {
  // Posted so that the shutdown runs on the control strand and not on the caller's thread. Called
  // before Run, it waits in the queue until Run starts the loop.
  asio::post(impl_->control, [impl = impl_.get()] { impl->BeginStop(); });
}

void RoomServer::Log(std::string_view line) {
  impl_->log.Write(line);
}

std::uint64_t RoomServer::droppedLogLines() const {
  return impl_->log.dropped();
}

RoomHub& RoomServer::hub() {
  return impl_->hub;
}

std::uint64_t RoomServer::acceptedConnections() const {
  return impl_->accepted.load();
}

std::uint64_t RoomServer::rejectedConnections() const {
  return impl_->rejected.load();
}

}  // namespace server
