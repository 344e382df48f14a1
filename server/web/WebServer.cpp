// Under -fsanitize=thread GCC warns at each memory fence in Asio's handler calls, which
// ThreadSanitizer does not model.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "server/web/WebServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "server/common/LogQueue.h"
#include "server/web/WebService.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

// Looked up without regard to letter case, as HTTP field names are.
constexpr std::string_view kPlayerKeyHeader = "X-Player-Key";

// An IPv6 address needs brackets because its own colons would run into the port: "::1" with port
// 8080 becomes "[::1]:8080".
std::string HostText(const asio::ip::address& address) {
  return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

}  // namespace

// State shared by the accept loop and the sessions. Accepting, retrying, signals and stopping all
// run on the `control` strand, while each session runs on a strand of its own; what crosses
// between them is atomic or goes through `log` and `service`.
struct WebServer::Impl {
  Impl(const Settings& s, const WebService& svc, LogQueue& l) : settings(s), service(svc), log(l) {}

  Settings settings;
  const WebService& service;
  LogQueue& log;
  // Declared before `io` on purpose: destroying `io` destroys handlers that still own sessions,
  // and their destructors decrement this counter.
  std::atomic<int> connections{0};
  std::atomic<std::uint64_t> requests{0};
  std::atomic<bool> stopping{false};
  asio::io_context io;
  asio::strand<asio::io_context::executor_type> control{asio::make_strand(io)};
  std::optional<tcp::acceptor> acceptor;
  asio::steady_timer retryTimer{control};
  // Registered from construction on, so a signal that arrives before Run is queued and ends Run
  // soon after it starts.
  asio::signal_set signals{control, SIGINT, SIGTERM};

  void Accept();
  void BeginStop(std::string_view why);
};

namespace {

// One client connection: requests in turn, each read within the request timeout.
class Session final : public std::enable_shared_from_this<Session> {
 public:
  // Counted inside the accept handler, before the next accept is armed, so the connection limit is
  // compared with an up-to-date number.
  Session(tcp::socket socket, WebServer::Impl& server)
      : server_(server), stream_(std::move(socket)) {
    server_.connections.fetch_add(1);
  }
  // No list of sessions exists: a session lives as long as some pending handler holds `self`, and
  // its slot is freed when the last one goes.
  ~Session() { server_.connections.fetch_sub(1); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
  // object.
  void Start() { ReadRequest(); }

 private:
  void ReadRequest() {
    // A parser handles one message only, so each request gets a new one. `buffer_` is kept, as it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(server_.settings.maxHeaderBytes);
    // A length over every route's bound is refused with the header; each route's own bound is
    // checked once the header says which route it is.
    parser_->body_limit(server_.service.LargestBody());
    // Set once per request and not renewed for the body: idling, header and body share this one
    // deadline.
    stream_.expires_after(server_.settings.requestTimeout);
    // The header first: it says whether a body may follow (a leaderboard submission) or not.
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->OnRead(ec);
                              self->ReadBody();
                            });
  }

  // Runs for every request whose header parsed. For a GET without a body the second read has
  // nothing left to fetch and completes at once.
  void ReadBody() {
    const auto& request = parser_->get();
    const beast::string_view method = request.method_string();
    const beast::string_view target = request.target();
    const std::size_t limit =
        server_.service.BodyLimit(std::string_view(method.data(), method.size()),
                                  std::string_view(target.data(), target.size()));
    const auto length = parser_->content_length();
    // With a limit of 0, "Content-Length: 5" is refused and "Content-Length: 0" passes. A chunked
    // body announces no size, so it is refused here only where no body is allowed; elsewhere the
    // parser counts it.
    if ((length && *length > limit) || (parser_->chunked() && limit == 0)) {
      OnRead(http::error::body_limit);  // GET and HEAD carry no body
      return;
    }
    // Must be set before the first body byte is parsed; a chunked body that outgrows it ends in
    // the same body_limit error.
    parser_->body_limit(limit);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  // The end of both reads, good or bad. The clock starts here, so the logged time leaves out how
  // slowly the client sent but includes the wait for a verifier.
  void OnRead(beast::error_code ec) {
    started_ = std::chrono::steady_clock::now();
    // The client has gone or stayed idle too long: there is no one to answer, so nothing is
    // counted or logged.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::error::eof) {
      Close();
      return;
    }
    if (ec) {
      // A refused request still gets an answer the client can read, then the connection ends.
      WebReply reply;
      reply.route = "-";
      if (ec == http::error::header_limit) {
        reply.status = 431;
        reply.outcome = "headers too large";
      } else if (ec == http::error::body_limit) {
        reply.status = 413;
        reply.outcome = "body not accepted";
      } else {
        reply.status = 400;
        reply.outcome = "malformed request";
      }
      reply.body = reply.outcome + "\n";
      // The request's own version may not have been parsed, so 11 (HTTP/1.1) is used. The
      // connection cannot be kept, since it is unclear where a next request would begin.
      Send(std::move(reply), false, false, 11);
      return;
    }
    // The views below point into `parser_`, which stays in place until ReadRequest replaces it
    // after the answer is written.
    http::request<http::string_body>& request = parser_->get();
    const beast::string_view methodText = request.method_string();
    const beast::string_view targetText = request.target();
    const std::string_view method(methodText.data(), methodText.size());
    const std::string_view target(targetText.data(), targetText.size());
    const bool head = request.method() == http::verb::head;
    const bool keepAlive = request.keep_alive();
    const unsigned version = request.version();
    if (server_.service.BodyLimit(method, target) > 0) {
      // Answered later, from the verifier's thread: the answer comes back to this strand.
      const auto key =
          request.find(beast::string_view(kPlayerKeyHeader.data(), kPlayerKeyHeader.size()));
      // No read or write is pending while the verifier works; the `self` in this callback is what
      // keeps the session alive.
      server_.service.HandleWithBody(
          method, target, std::move(request.body()),
          key == request.end() ? std::string() : std::string(key->value()),
          [self = shared_from_this(), keepAlive, version](WebReply reply) {
            // Send touches the stream and `response_`, which belong to the strand. `stopping` is
            // read when the answer arrives, not when the request did.
            asio::post(self->stream_.get_executor(), [self, reply = std::move(reply), keepAlive,
                                                      version]() mutable {
              self->Send(std::move(reply), keepAlive && !self->server_.stopping, false, version);
            });
          });
      return;
    }
    // Answered on this thread: a redeem holds one of the few io threads for as long as the
    // database call takes.
    WebReply reply = server_.service.Handle(method, target);
    Send(std::move(reply), keepAlive && !server_.stopping, head, version);
  }

  // Each answer, refusals included, passes through here, so this is where requests are counted and
  // logged.
  void Send(WebReply reply, bool keepAlive, bool head, unsigned version) {
    server_.requests.fetch_add(1);
    // A member because async_write refers to it until its handler runs. Resetting it drops fields
    // of the previous answer, such as Allow.
    response_ = {};
    response_.version(version);
    response_.result(static_cast<unsigned>(reply.status));
    response_.set(http::field::content_type, reply.contentType);
    // A GET for a reward takes a use of the code, so no cache may answer in the server's place.
    response_.set(http::field::cache_control, "no-store");
    for (const auto& [name, value] : reply.headers)
      response_.set(name, value);
    // Comes after the version is set, because HTTP/1.0 and 1.1 express keep-alive differently.
    response_.keep_alive(keepAlive);
    response_.body() = std::move(reply.body);
    // Derives Content-Length from the body, so it must run after the body is set and before a HEAD
    // answer clears it.
    response_.prepare_payload();
    if (head) response_.body().clear();  // the length stays that of the GET answer
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - started_)
                            .count();
    // The remainder is padded to three digits: 12345 microseconds print as 12.345ms, 7 as 0.007ms.
    server_.log.Write(fmt::format("{} {} {} {}.{:03}ms", reply.route, reply.status, reply.outcome,
                                  micros / 1000, micros % 1000));
    http::async_write(stream_, response_,
                      [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                        if (ec || !keepAlive) {
                          self->Close();
                          return;
                        }
                        // The next read starts only after this write ends, so pipelined requests
                        // are answered in order.
                        self->ReadRequest();
                      });
  }

  // Ends only the sending side, so the client sees the end of the answer; the socket itself closes
  // when the session is destroyed.
  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  WebServer::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  std::chrono::steady_clock::time_point started_{};
};

}  // namespace

// Keeps a single accept pending: each path through the handler arms the next one, directly or by
// the timer, or ends the loop for good.
void WebServer::Impl::Accept() {
  acceptor->async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    // Closing the acceptor aborts a waiting accept; the flag catches one that had already
    // completed when the stop began.
    if (ec == asio::error::operation_aborted || stopping) return;
    if (ec) {
      // Out of file descriptors, most likely: wait a little instead of spinning.
      log.Write(fmt::format("accept failed: {}", ec.message()));
      retryTimer.expires_after(std::chrono::milliseconds(100));
      retryTimer.async_wait([this](beast::error_code error) {
        if (!error) Accept();
      });
      return;
    }
    // At the limit the new client is closed without an answer or a log line.
    if (connections.load() >= settings.maxConnections) {
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      std::make_shared<Session>(std::move(socket), *this)->Start();
    }
    Accept();
  });
}

// Must run on `control`, since the acceptor, timer and signal set may not be used from two threads
// at once. Only the first call has an effect.
void WebServer::Impl::BeginStop(std::string_view why) {
  if (stopping.exchange(true)) return;
  log.Write(fmt::format("stopping ({}) after {} requests", why, requests.load()));
  beast::error_code ignored;
  signals.cancel(ignored);
  retryTimer.cancel();
  if (acceptor) acceptor->close(ignored);
  // Open keep-alive connections would hold the threads: requests in flight are short.
  io.stop();
}

WebServer::WebServer(const Settings& settings, const WebService& service, LogQueue& log)
    : impl_(std::make_unique<Impl>(settings, service, log)) {}

WebServer::~WebServer() = default;

// Each step runs only if the one before succeeded, so `ec` holds the first failure for the
// message.
void WebServer::Listen() {
  beast::error_code ec;
  // Takes literal addresses only: a host name such as "localhost" throws.
  const asio::ip::address address = asio::ip::make_address(impl_->settings.bind, ec);
  if (ec) throw std::runtime_error("--bind: \"" + impl_->settings.bind + "\" is not an address");
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(impl_->settings.port));
  impl_->acceptor.emplace(impl_->control);
  tcp::acceptor& acceptor = *impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // Set before bind, so a restart is not refused over old connections still in TIME_WAIT.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    throw std::runtime_error(fmt::format("cannot listen on {}:{}: {}", HostText(address),
                                         impl_->settings.port, ec.message()));
  }
}

// Asks the socket rather than the settings, which gives the real port when 0 was requested.
int WebServer::port() const {
  return impl_->acceptor ? impl_->acceptor->local_endpoint().port() : 0;
}

std::string WebServer::Url() const {
  if (!impl_->acceptor) return {};
  return fmt::format("http://{}:{}", HostText(impl_->acceptor->local_endpoint().address()), port());
}

// Needs Listen first, as Accept uses the acceptor. The signal wait and the first accept are queued
// before io.run, which would return at once without work.
void WebServer::Run() {
  Impl& impl = *impl_;
  impl.signals.async_wait([&impl](beast::error_code ec, int signal) {
    if (!ec) impl.BeginStop(signal == SIGINT ? "SIGINT" : "SIGTERM");
  });
  impl.Accept();
  int threads = impl.settings.threads;
  if (threads <= 0) {
    // 2 cores give 1 thread, 6 give 3, 32 give 4; an unknown count is reported as 0 and gives 1.
    threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1U, 4U));
  }
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread is itself one of the workers.
  for (int i = 1; i < threads; ++i)
    pool.emplace_back([&impl] { impl.io.run(); });
  impl.io.run();
  for (std::thread& thread : pool)
    thread.join();
}

void WebServer::Stop() {
  // Returns before the server has stopped. Called ahead of Run, the request stays queued and ends
  // Run once it starts.
  asio::post(impl_->control, [impl = impl_.get()] { impl->BeginStop("asked to"); });
}

std::uint64_t WebServer::requests() const {
  return impl_->requests.load();
}

}  // namespace server
