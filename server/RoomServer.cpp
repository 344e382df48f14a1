// Under -fsanitize=thread GCC warns at each memory fence in Asio's handler calls, which
// ThreadSanitizer does not model; the hand-over itself goes through Asio's scheduler mutex,
// which it does see.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "server/RoomServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/RoomHub.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kMaxQueuedMessages = 2048;
constexpr std::size_t kMaxQueuedBytes = std::size_t{1} * 1024 * 1024;
// A message this large is not read to its end: the connection closes (1009).
constexpr std::size_t kCloseAboveBytes = std::size_t{1} * 1024 * 1024;
constexpr std::size_t kReadChunk = std::size_t{16} * 1024;
constexpr std::uint32_t kHeaderLimit = 8 * 1024;
constexpr auto kHandshakeTimeout = 10s;
constexpr auto kIdleTimeout = 60s;
// A write that has not finished by then, while the queue overflows: the client stopped reading.
constexpr auto kWriteStall = 10s;
constexpr auto kShutdownGrace = 1500ms;
constexpr std::string_view kSocketPath = "/socket.io/";

std::mutex gLogMutex;

// One line on stdout, whole, at once: tests and operators read it as it happens.
void LogLine(std::string_view text) {
  const std::lock_guard lock(gLogMutex);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string_view PathOf(beast::string_view target) {
  const std::string_view text(target.data(), target.size());
  return text.substr(0, text.find('?'));
}

std::string HostText(const asio::ip::address& address) {
  return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

}  // namespace

class WsSession;

struct RoomServer::Impl {
  explicit Impl(const RoomServerOptions& opts)
      : options(opts), hub(RoomHub::Settings{opts.roomCapacity, 64}) {
    int threads = options.threads;
    if (threads <= 0) {
      threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1U, 8U));
    }
    for (int i = 0; i < threads; ++i) {
      workers.push_back(std::make_unique<asio::io_context>(1));
      guards.emplace_back(workers.back()->get_executor());
    }
  }

  RoomServerOptions options;
  RoomHub hub;
  std::atomic<std::uint64_t> accepted{0};
  std::atomic<std::uint64_t> rejected{0};
  std::atomic<bool> stopping{false};
  // Set once the threads have ended: messages are no longer queued, so tearing down the
  // connections that remain posts nothing to a dying io_context.
  std::atomic<bool> torndown{false};
  std::mutex sessionsMutex;
  std::unordered_map<std::uint64_t, std::weak_ptr<WsSession>> sessions;  // open WebSockets
  std::uint64_t nextSession = 1;                                         // under sessionsMutex

  // Declared after the hub so they go first: the connections they still hold die while the
  // hub lives. `io` runs the listeners; each worker runs its share of the connections on one
  // thread of its own, which spreads the sends (the bulk of the work) evenly over the threads.
  // The workers outlive `io`, whose pending accept holds a socket of one of them.
  std::vector<std::unique_ptr<asio::io_context>> workers;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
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
  void StopAll();
  void BeginStop();
  void SessionEnded(std::uint64_t key);
  std::string RoomListJson() const;
  std::string StatsJson() const;
};

// One WebSocket client. Reads and writes run on the connection's strand; Deliver comes from
// any thread and only queues.
class WsSession final : public std::enable_shared_from_this<WsSession>, public RoomPeer {
 public:
  WsSession(tcp::socket socket, RoomServer::Impl& server)
      : server_(server), ws_(std::move(socket)) {}

  ~WsSession() override {
    if (client_) server_.hub.Disconnect(*client_);
  }

  void Start() {
    beast::error_code ec;
    const tcp::endpoint peer = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
    remote_ = ec ? "?" : fmt::format("{}:{}", HostText(peer.address()), peer.port());
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);
    beast::get_lowest_layer(ws_).expires_after(kHandshakeTimeout);
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(0);
    http::async_read(beast::get_lowest_layer(ws_), handshakeBuffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       self->OnRequest(error);
                     });
  }

  void Deliver(const Message& message) override {
    const std::lock_guard lock(queueMutex_);
    if (!open_ || server_.torndown) return;
    if (queue_.size() >= kMaxQueuedMessages || queuedBytes_ + message->size() > kMaxQueuedBytes) {
      server_.hub.drops().sendQueueFull.fetch_add(1);
      if (writing_ && !stallClosing_ &&
          std::chrono::steady_clock::now() - writeStarted_ > kWriteStall) {
        stallClosing_ = true;
        asio::post(ws_.get_executor(), [self = shared_from_this()] {
          self->closeReason_ = "stopped reading";
          beast::get_lowest_layer(self->ws_).close();
        });
      }
      return;
    }
    queue_.push_back(message);
    queuedBytes_ += message->size();
    if (!writing_) {
      writing_ = true;
      asio::post(ws_.get_executor(), [self = shared_from_this()] { self->WriteNext(); });
    }
  }

  // On the strand: a normal close handshake; the read loop ends when it completes.
  void CloseGracefully(websocket::close_code code) {
    if (closeRequested_ || client_ == nullptr || finished_) return;
    closeRequested_ = true;
    ws_.async_close(code, [self = shared_from_this()](beast::error_code) {});
  }

  asio::any_io_executor executor() { return ws_.get_executor(); }

 private:
  void OnRequest(beast::error_code ec) {
    if (ec) return;  // not HTTP, too large, or too slow: just drop the socket
    const http::request<http::empty_body>& request = parser_->get();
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
    if (server_.hub.connectedClients() >= server_.options.maxClients) {
      server_.rejected.fetch_add(1);
      LogLine(
          fmt::format("refused {}: server full ({} clients)", remote_, server_.options.maxClients));
      Refuse(http::status::service_unavailable, "the server is full\n");
      return;
    }
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kHandshakeTimeout;
    timeouts.idle_timeout = kIdleTimeout;
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(kCloseAboveBytes);
    ws_.auto_fragment(false);
    ws_.binary(true);
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      // The client counts a binary PONG as the answer to its ping round.
      if (kind == websocket::frame_type::ping) Deliver(RoomHub::Pong());
    });
    ws_.async_accept(
        request, [self = shared_from_this()](beast::error_code error) { self->OnAccept(error); });
  }

  void Refuse(http::status status, std::string text) {
    auto response = std::make_shared<http::response<http::string_body>>(status, 11);
    response->set(http::field::content_type, "text/plain; charset=utf-8");
    response->keep_alive(false);
    response->body() = std::move(text);
    response->prepare_payload();
    http::async_write(beast::get_lowest_layer(ws_), *response,
                      [self = shared_from_this(), response](beast::error_code, std::size_t) {
                        beast::error_code ignored;
                        beast::get_lowest_layer(self->ws_).socket().shutdown(
                            tcp::socket::shutdown_send, ignored);
                      });
  }

  void OnAccept(beast::error_code ec) {
    if (ec) return;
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
    LogLine(fmt::format("open {} from {}", client_->id(), remote_));
    ReadMore();
  }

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
    // Past the limit the message is read on but not kept, so the connection survives it.
    if (message_.size() > RoomHub::kMaxMessageBytes) {
      oversize_ = true;
      message_.clear();
    }
    if (ws_.is_message_done()) {
      if (oversize_) {
        server_.hub.drops().oversize.fetch_add(1);
      } else if (ws_.got_text()) {
        OnText();
      } else {
        const auto data = message_.cdata();
        server_.hub.Receive(*client_,
                            std::span(static_cast<const std::uint8_t*>(data.data()), data.size()));
      }
      message_.clear();
      oversize_ = false;
    }
    ReadMore();
  }

  void OnText() {
    const auto data = message_.cdata();
    const std::string_view text(static_cast<const char*>(data.data()), data.size());
    // The client's goodbye: engine MESSAGE, then disconnect, in the text encoding.
    if (text == "41") {
      closeReason_ = "said goodbye";
      CloseGracefully(websocket::close_code::normal);
      return;
    }
    server_.hub.drops().malformed.fetch_add(1);
  }

  void WriteNext() {
    Message next;
    {
      const std::lock_guard lock(queueMutex_);
      if (queue_.empty() || !open_) {
        writing_ = false;
        return;
      }
      next = queue_.front();
      writeStarted_ = std::chrono::steady_clock::now();
    }
    ws_.async_write(asio::buffer(*next),
                    [self = shared_from_this(), next](beast::error_code ec, std::size_t) {
                      self->OnWrite(ec);
                    });
  }

  void OnWrite(beast::error_code ec) {
    {
      const std::lock_guard lock(queueMutex_);
      if (!queue_.empty()) {
        queuedBytes_ -= queue_.front()->size();
        queue_.pop_front();
      }
      if (ec) {
        writing_ = false;
        queue_.clear();
        queuedBytes_ = 0;
      }
    }
    if (ec) {
      // The read side ends the session; make sure it notices.
      beast::get_lowest_layer(ws_).close();
      return;
    }
    WriteNext();
  }

  void Finish(beast::error_code ec) {
    if (finished_) return;
    finished_ = true;
    {
      const std::lock_guard lock(queueMutex_);
      open_ = false;
      queue_.clear();
      queuedBytes_ = 0;
    }
    std::string reason = closeReason_;
    if (reason.empty()) {
      if (ec == websocket::error::closed) {
        const websocket::close_reason& why = ws_.reason();
        reason = fmt::format("closed {}", static_cast<int>(why.code));
      } else {
        reason = ec.message();
      }
    }
    const std::string id = client_->id();
    server_.hub.Disconnect(*client_);
    LogLine(fmt::format("close {} from {} ({})", id, remote_, reason));
    server_.SessionEnded(key_);
  }

  RoomServer::Impl& server_;
  websocket::stream<beast::tcp_stream> ws_;
  std::string remote_;
  beast::flat_buffer handshakeBuffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  beast::flat_buffer message_;
  bool oversize_ = false;
  bool closeRequested_ = false;
  bool finished_ = false;
  std::string closeReason_;
  std::uint64_t key_ = 0;
  std::unique_ptr<RoomHub::Client> client_;

  std::mutex queueMutex_;  // guards the fields below
  bool open_ = false;
  bool writing_ = false;
  bool stallClosing_ = false;
  std::deque<Message> queue_;  // the front is the one being written
  std::size_t queuedBytes_ = 0;
  std::chrono::steady_clock::time_point writeStarted_{};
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
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(0);
    stream_.expires_after(kHandshakeTimeout);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec) {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    const http::request<http::empty_body>& request = parser_->get();
    response_ = {};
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
      return;
    }
    ReadRequest();
  }

  RoomServer::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  http::response<http::string_body> response_;
};

void RoomServer::Impl::Accept(tcp::acceptor& acceptor, bool webSocket) {
  asio::io_context& worker = *workers[nextWorker.fetch_add(1) % workers.size()];
  acceptor.async_accept(asio::make_strand(worker), [this, &acceptor, webSocket](
                                                       beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || stopping) return;
    if (ec) {
      // Out of file descriptors, most likely: wait a little instead of spinning.
      LogLine(fmt::format("accept failed: {}", ec.message()));
      retryTimer.expires_after(100ms);
      retryTimer.async_wait([this, &acceptor, webSocket](beast::error_code error) {
        if (!error) Accept(acceptor, webSocket);
      });
      return;
    }
    if (webSocket) {
      std::make_shared<WsSession>(std::move(socket), *this)->Start();
    } else {
      std::make_shared<HttpSession>(std::move(socket), *this)->Start();
    }
    Accept(acceptor, webSocket);
  });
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
    asio::post(session->executor(),
               [session] { session->CloseGracefully(websocket::close_code::going_away); });
  }
  graceTimer.expires_after(kShutdownGrace);
  graceTimer.async_wait([this](beast::error_code) { StopAll(); });
}

void RoomServer::Impl::SessionEnded(std::uint64_t key) {
  bool last = false;
  {
    const std::lock_guard lock(sessionsMutex);
    sessions.erase(key);
    last = sessions.empty();
  }
  if (last && stopping) StopAll();
}

void RoomServer::Impl::StopAll() {
  io.stop();
  for (const std::unique_ptr<asio::io_context>& worker : workers)
    worker->stop();
}

std::string RoomServer::Impl::RoomListJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const RoomInfo& room : hub.Rooms()) {
    list.push_back({{"name", room.name}, {"capacity", room.capacity}, {"count", room.count}});
  }
  return list.dump();
}

std::string RoomServer::Impl::StatsJson() const {
  return fmt::format(R"({{"clients":{},"rooms":{},"accepted":{},"rejected":{},"dropped":{}}})",
                     hub.connectedClients(), hub.Rooms().size(), accepted.load(), rejected.load(),
                     hub.drops().Json());
}

RoomServer::RoomServer(const RoomServerOptions& options) : impl_(std::make_unique<Impl>(options)) {}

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
  LogLine(fmt::format("corvantel-rooms listening ws://{0}:{1}{2} http://{0}:{3}/rooms",
                      HostText(address), wsPort(), kSocketPath, httpPort()));
}

int RoomServer::wsPort() const {
  return impl_->wsAcceptor ? impl_->wsAcceptor->local_endpoint().port() : 0;
}

int RoomServer::httpPort() const {
  return impl_->httpAcceptor ? impl_->httpAcceptor->local_endpoint().port() : 0;
}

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
  impl.torndown = true;
}

void RoomServer::Stop() {
  asio::post(impl_->control, [impl = impl_.get()] { impl->BeginStop(); });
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

void RoomServer::Log(std::string_view line) {
  LogLine(line);
}

}  // namespace server
