// Under -fsanitize=thread GCC warns at each memory fence in Asio's handler calls, which
// ThreadSanitizer does not model; the hand-over itself goes through Asio's scheduler mutex,
// which it does see, so the warning is noise here.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "engine/net/WebSocketClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

struct WebSocketClient::Endpoint {
  bool tls = false;
  std::string host;        // without IPv6 brackets, for resolving and certificate checks
  std::string port;        // decimal
  std::string hostHeader;  // as sent in the Host header
  std::string target;      // path and query
};

namespace {

thread_local const void* tSessionOfThisThread = nullptr;

std::string Lower(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// The stream lock of the session whose network thread this is, and the one the handler now
// running on this thread holds; both null off the network threads.
thread_local const std::mutex* tRunnerLock = nullptr;
thread_local const std::mutex* tHandlerLock = nullptr;

// The executor of everything a session owns (stream, timers, resolver): it runs each handler
// under the session's stream lock. Beast's own steps (auto-replies, keep-alive pings, timers)
// go through it too, so a sending thread that holds the lock may start a write itself, which
// saves waking the network thread for every message. A dispatch from a handler already under
// the lock runs inline, as with the io_context's own executor.
class LockedExecutor {
 public:
  using Inner = asio::io_context::executor_type;

  LockedExecutor(Inner inner, std::mutex& mutex) : inner_(inner), mutex_(&mutex) {}

  asio::execution_context& query(asio::execution::context_t) const noexcept {
    return asio::query(inner_, asio::execution::context);
  }
  asio::execution::blocking_t query(asio::execution::blocking_t) const noexcept {
    return never_ ? asio::execution::blocking_t(asio::execution::blocking.never)
                  : asio::execution::blocking_t(asio::execution::blocking.possibly);
  }
  LockedExecutor require(asio::execution::blocking_t::never_t) const {
    LockedExecutor copy = *this;
    copy.never_ = true;
    return copy;
  }
  LockedExecutor prefer(asio::execution::blocking_t::possibly_t) const {
    LockedExecutor copy = *this;
    copy.never_ = false;
    return copy;
  }

  template <class Function>
  void execute(Function function) const {
    if (!never_ && tRunnerLock == mutex_) {
      // On this session's network thread, where waiting for the lock is fine.
      if (tHandlerLock == mutex_) {
        function();
      } else {
        RunLocked(mutex_, function);
      }
      return;
    }
    asio::execution::execute(
        asio::require(inner_, asio::execution::blocking.never),
        [mutex = mutex_, function = std::move(function)]() mutable { RunLocked(mutex, function); });
  }

  friend bool operator==(const LockedExecutor& a, const LockedExecutor& b) noexcept {
    return a.inner_ == b.inner_ && a.mutex_ == b.mutex_ && a.never_ == b.never_;
  }

 private:
  template <class Function>
  static void RunLocked(std::mutex* mutex, Function& function) {
    const std::lock_guard lock(*mutex);
    const std::mutex* const outer = tHandlerLock;
    tHandlerLock = mutex;
    function();
    tHandlerLock = outer;
  }

  Inner inner_;
  std::mutex* mutex_ = nullptr;
  bool never_ = false;  // blocking.never: always queued
};

template <class Callback, class... Args>
void Invoke(const Callback& callback, Args&&... args) {
  if (!callback) return;
  try {
    callback(std::forward<Args>(args)...);
  } catch (const std::exception& error) {
    Log::Exception(error);
  }
}

}  // namespace

// One connection attempt and, when it opens, the connection's whole life. Runs its own
// io_context on its own thread; outgoing frames wait in `queue_` and go out one at a time.
class WebSocketClient::Session {
 public:
  virtual ~Session() = default;

  enum class Queued { kYes, kClosed, kFull };

  // Starts the thread; the future tells when the connection is open (true) or has failed.
  virtual std::future<bool> Start() = 0;
  // Any thread: queues a frame; kClosed once the session no longer takes frames, kFull when a
  // message would take the backlog past the bound.
  virtual Queued Enqueue(FrameKind kind, std::string_view payload) = 0;
  // Any thread: bytes of messages queued or being written.
  virtual std::size_t QueuedBytes() const = 0;
  // Any thread: a graceful close after the queued frames.
  virtual void RequestClose() = 0;
  // Any thread: drops the connection at once.
  virtual void Abort() = 0;
  // Waits for the thread's end; false when it did not end in time.
  virtual bool WaitEnded(std::chrono::milliseconds timeout) = 0;
  virtual void Join() = 0;
  bool IsOpen() const { return open_.load(std::memory_order_acquire); }

 protected:
  std::atomic<bool> open_{false};
};

template <class Stream>
class WebSocketClient::StreamSession final : public WebSocketClient::Session {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  StreamSession(WebSocketClient& client, const Endpoint& endpoint, const Settings& settings)
      : client_(client),
        endpoint_(endpoint),
        timeout_(Milliseconds(settings.connectTimeout)),
        idleTimeout_(Milliseconds(settings.idleTimeout)),
        writeTimeout_(Milliseconds(settings.writeTimeout)),
        maxQueuedBytes_(settings.maxQueuedBytes),
        executor_(io_.get_executor(), streamMutex_),
        resolver_(executor_),
        deadline_(executor_),
        writeDeadline_(executor_),
        ws_(MakeStream()) {}

  ~StreamSession() override { Join(); }

  std::future<bool> Start() override {
    std::future<bool> opened = openedPromise_.get_future();
    asio::post(executor_, [this] { Begin(); });
    thread_ = std::thread([this] { Run(); });
    return opened;
  }

  Queued Enqueue(FrameKind kind, std::string_view payload) override {
    const bool message = kind == FrameKind::kBinary || kind == FrameKind::kText;
    // A message to an idle connection is written right here when the stream is free; on the
    // network thread itself the lock is already held, so that goes through the queue.
    std::unique_lock stream(streamMutex_, std::defer_lock);
    // While frames are flowing the queue is the way anyway, and taking the lock would only
    // stall the network thread's next handler.
    if (message && tSessionOfThisThread != this && !busy_.load(std::memory_order_relaxed)) {
      stream.try_lock();
    }
    bool post = false;
    bool direct = false;
    {
      const std::lock_guard lock(queueMutex_);
      if (refusing_) return Queued::kClosed;
      const bool full =
          queuedBytes_ >= maxQueuedBytes_ || payload.size() > maxQueuedBytes_ - queuedBytes_;
      if (message && queuedBytes_ > 0 && full) return Queued::kFull;
      if (message) queuedBytes_ += payload.size();
      if (kind == FrameKind::kClose) refusing_ = true;
      direct = stream.owns_lock() && !pumping_ && queue_.empty() && !ended_;
      if (!direct) queue_.push_back(Frame{kind, std::string(payload)});
      post = !pumping_ && !direct;
      pumping_ = true;
      busy_.store(true, std::memory_order_relaxed);
    }
    if (direct) {
      StartWrite(Frame{kind, std::string(payload)});
    } else if (post) {
      asio::post(executor_, [this] { Pump(); });
    }
    return Queued::kYes;
  }

  std::size_t QueuedBytes() const override {
    const std::lock_guard lock(queueMutex_);
    return queuedBytes_;
  }

  void RequestClose() override {
    if (!IsOpen()) {
      Abort();
      return;
    }
    Enqueue(FrameKind::kClose, {});
  }

  void Abort() override {
    asio::post(executor_, [this] { Ended(websocket::close_code::abnormal, "", ""); });
  }

  bool WaitEnded(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(endMutex_);
    return endCv_.wait_for(lock, timeout, [this] { return threadEnded_; });
  }

  void Join() override {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

 private:
  struct Frame {
    FrameKind kind = FrameKind::kBinary;
    std::string payload;
  };

  static std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long>(seconds * 1000.0));
  }

  Stream MakeStream() {
    if constexpr (kTls) {
      tls_.emplace(asio::ssl::context::tls_client);
      tls_->set_default_verify_paths();
      tls_->set_verify_mode(asio::ssl::verify_peer);
      return Stream(executor_, *tls_);
    } else {
      return Stream(executor_);
    }
  }

  void Run() {
    tSessionOfThisThread = this;
    tRunnerLock = &streamMutex_;
    try {
      io_.run();
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
    tSessionOfThisThread = nullptr;
    tRunnerLock = nullptr;
    {
      const std::lock_guard lock(endMutex_);
      threadEnded_ = true;
    }
    endCv_.notify_all();
  }

  // --- opening ---

  void Begin() {
    deadline_.expires_after(timeout_);
    deadline_.async_wait([this](beast::error_code ec) {
      if (ec || settled_) return;
      timedOut_ = true;
      resolver_.cancel();
      beast::get_lowest_layer(ws_).close();
    });
    resolver_.async_resolve(endpoint_.host, endpoint_.port,
                            [this](beast::error_code ec, const tcp::resolver::results_type& found) {
                              if (ec) return Fail("resolve", ec);
                              Connect(found);
                            });
  }

  void Connect(const tcp::resolver::results_type& found) {
    beast::get_lowest_layer(ws_).async_connect(
        found, [this](beast::error_code ec, const tcp::endpoint&) {
          if (ec) return Fail("connect", ec);
          // Small game messages must not wait for Nagle's coalescing.
          beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);
          if constexpr (kTls) {
            TlsHandshake();
          } else {
            Handshake();
          }
        });
  }

  void TlsHandshake() {
    if constexpr (kTls) {
      auto& tlsStream = ws_.next_layer();
      // SNI, so a shared host presents the right certificate.
      SSL_set_tlsext_host_name(tlsStream.native_handle(), endpoint_.host.c_str());
      tlsStream.set_verify_callback(asio::ssl::host_name_verification(endpoint_.host));
      tlsStream.async_handshake(asio::ssl::stream_base::client, [this](beast::error_code ec) {
        if (ec) return Fail("TLS handshake", ec);
        Handshake();
      });
    }
  }

  void Handshake() {
    ws_.set_option(Timeouts(timeout_, idleTimeout_));
    ws_.read_message_max(kMaxReceiveBytes);
    ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
      request.set(beast::http::field::user_agent, "Corvantel/0.1");
    }));
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) Invoke(client_.onPong);
      if (kind == websocket::frame_type::close) PeerClosing();
    });
    ws_.async_handshake(endpoint_.hostHeader, endpoint_.target, [this](beast::error_code ec) {
      if (ec) return Fail("handshake", ec);
      Opened();
    });
  }

  void Opened() {
    if (settled_) return;
    settled_ = true;
    deadline_.cancel();
    // From here the handshake timeout bounds the closing handshake.
    ws_.set_option(Timeouts(Milliseconds(kCloseTimeout), idleTimeout_));
    open_.store(true, std::memory_order_release);
    Invoke(client_.onOpen);
    openedPromise_.set_value(true);
    Read();
  }

  void Fail(std::string_view step, beast::error_code ec) {
    if (settled_) return;
    settled_ = true;
    deadline_.cancel();
    {
      const std::lock_guard lock(queueMutex_);
      refusing_ = true;
    }
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    const std::string text =
        timedOut_ ? fmt::format("WebSocket connect to {} timed out after {} s", client_.url(),
                                std::chrono::duration<double>(timeout_).count())
                  : fmt::format("WebSocket connect to {} failed ({}): {}", client_.url(), step,
                                ec.message());
    Invoke(client_.onError, text);
    ended_ = true;
    openedPromise_.set_value(false);
    // Beast may still hold a handshake timer; nothing is left worth waiting for.
    io_.stop();
  }

  // Beast's own idle timer does the liveness check: it pings at half the idle time without a
  // byte received and drops the connection at the whole.
  static websocket::stream_base::timeout Timeouts(std::chrono::milliseconds handshake,
                                                  std::chrono::milliseconds idle) {
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = handshake;
    timeouts.idle_timeout = idle;
    timeouts.keep_alive_pings = true;
    return timeouts;
  }

  // --- open connection ---

  void Read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
      if (ended_) return;
      if (ec == websocket::error::closed) return EndedByClose();
      if (ec == beast::error::timeout) {
        return Ended(
            websocket::close_code::abnormal, "",
            fmt::format("WebSocket connection to {} lost: nothing arrived for {} s", client_.url(),
                        std::chrono::duration<double>(idleTimeout_).count()));
      }
      if (ec) {
        return Ended(
            websocket::close_code::abnormal, "",
            fmt::format("WebSocket connection to {} lost: {}", client_.url(), ec.message()));
      }
      const auto data = buffer_.data();
      const auto* const first = static_cast<const std::uint8_t*>(data.data());
      std::vector<std::uint8_t> bytes(first, first + data.size());
      buffer_.consume(buffer_.size());
      Invoke(client_.onMessage, std::move(bytes));
      if (!ended_) Read();
    });
  }

  // The peer's close frame has been read. Beast answers it only once the write in progress is
  // done, and a peer that has stopped reading never lets it finish: the connection would hang
  // on until the write deadline and end as if dropped. The peer is leaving anyway, so a write
  // still under way ends the connection now, with the peer's code and reason. (Our own close
  // handshake reads the peer's answer the same way; that one ends through async_close.)
  void PeerClosing() {
    if (ended_ || !writing_ || current_.kind == FrameKind::kClose) return;
    const websocket::close_reason reason = ws_.reason();
    const int code = reason.code == websocket::close_code::none ? 1005 : reason.code;
    std::string text(reason.reason.data(), reason.reason.size());
    // Not from inside Beast's read: the stream is still in its frame handling here.
    asio::post(executor_, [this, code, text = std::move(text)] { Ended(code, text, ""); });
  }

  void EndedByClose() {
    const websocket::close_reason& reason = ws_.reason();
    const int code = reason.code == websocket::close_code::none ? 1005 : reason.code;
    Ended(code, std::string(reason.reason.data(), reason.reason.size()), "");
  }

  void Pump() {
    if (ended_ || writing_) return;
    Frame frame;
    {
      const std::lock_guard lock(queueMutex_);
      if (queue_.empty()) {
        pumping_ = false;
        busy_.store(false, std::memory_order_relaxed);
        return;
      }
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    StartWrite(std::move(frame));
  }

  // Under the stream lock, with nothing else being written.
  void StartWrite(Frame frame) {
    current_ = std::move(frame);
    writing_ = true;
    ArmWriteDeadline();
    const auto done = [this](beast::error_code ec, std::size_t = 0) { Written(ec); };
    switch (current_.kind) {
      case FrameKind::kBinary:
      case FrameKind::kText:
        ws_.binary(current_.kind == FrameKind::kBinary);
        ws_.async_write(asio::buffer(current_.payload), done);
        break;
      case FrameKind::kPing:
        ws_.async_ping({}, done);
        break;
      case FrameKind::kPong:
        ws_.async_pong({}, done);
        break;
      case FrameKind::kClose:
        // Beast bounds the whole closing handshake with its handshake timeout, well inside the
        // write deadline.
        ws_.async_close(websocket::close_code::normal, [this](beast::error_code ec) {
          writing_ = false;
          if (ended_) return;
          if (ec) {
            return Ended(
                websocket::close_code::abnormal, "",
                fmt::format("WebSocket close of {} failed: {}", client_.url(), ec.message()));
          }
          EndedByClose();
        });
        break;
    }
  }

  // A peer that stops reading leaves our write waiting for its TCP window forever; this bounds
  // the wait. One timer serves every write: each write only notes its start, and the timer,
  // when it fires, checks the write in progress then, so a busy connection does not re-arm a
  // timer per message.
  void ArmWriteDeadline() {
    writeStarted_ = std::chrono::steady_clock::now();
    if (writeDeadlinePending_) return;
    WaitForWriteDeadline(writeStarted_ + writeTimeout_);
  }

  void WaitForWriteDeadline(std::chrono::steady_clock::time_point at) {
    writeDeadlinePending_ = true;
    writeDeadline_.expires_at(at);
    writeDeadline_.async_wait([this](beast::error_code ec) {
      writeDeadlinePending_ = false;
      if (ec || ended_ || !writing_) return;
      const auto due = writeStarted_ + writeTimeout_;
      if (std::chrono::steady_clock::now() < due) return WaitForWriteDeadline(due);
      Ended(websocket::close_code::abnormal, "",
            fmt::format("WebSocket send to {} stalled: the peer read nothing for {} s",
                        client_.url(), std::chrono::duration<double>(writeTimeout_).count()));
    });
  }

  void Written(beast::error_code ec) {
    writing_ = false;
    // Ended already let go of the whole backlog, this frame included.
    if (ended_) return;
    if (current_.kind == FrameKind::kBinary || current_.kind == FrameKind::kText) {
      const std::lock_guard lock(queueMutex_);
      queuedBytes_ -= current_.payload.size();
    }
    if (ec) {
      return Ended(websocket::close_code::abnormal, "",
                   fmt::format("WebSocket send to {} failed: {}", client_.url(), ec.message()));
    }
    Pump();
  }

  // The one exit of an open connection: no more frames are taken, the socket goes, and the
  // client hears about it once.
  void Ended(int code, const std::string& reason, const std::string& error) {
    if (ended_) return;
    ended_ = true;
    open_.store(false, std::memory_order_release);
    deadline_.cancel();
    writeDeadline_.cancel();
    std::size_t dropped = 0;
    {
      const std::lock_guard lock(queueMutex_);
      refusing_ = true;
      dropped =
          static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), [](const Frame& f) {
            return f.kind != FrameKind::kClose;
          }));
      queue_.clear();
      // Only the frame being written is still counted, and it is abandoned with the socket.
      queuedBytes_ = 0;
    }
    beast::get_lowest_layer(ws_).close();
    if (!settled_) {
      // Cancelled by Close or destruction while connecting.
      settled_ = true;
      resolver_.cancel();
      Invoke(
          client_.onError,
          fmt::format("WebSocket connect to {} cancelled: the client was closed", client_.url()));
      openedPromise_.set_value(false);
      io_.stop();
      return;
    }
    if (!error.empty()) Invoke(client_.onError, error);
    if (dropped > 0) {
      Invoke(client_.onError, fmt::format("WebSocket to {} closed with {} unsent messages dropped",
                                          client_.url(), dropped));
    }
    Invoke(client_.onClose, code, reason);
    io_.stop();
  }

  WebSocketClient& client_;
  const Endpoint& endpoint_;
  const std::chrono::milliseconds timeout_;
  const std::chrono::milliseconds idleTimeout_;
  const std::chrono::milliseconds writeTimeout_;
  const std::size_t maxQueuedBytes_;
  std::mutex streamMutex_;  // held by every handler, and by a sender writing directly
  asio::io_context io_;
  LockedExecutor executor_;
  std::optional<asio::ssl::context> tls_;
  tcp::resolver resolver_;
  asio::steady_timer deadline_;
  asio::steady_timer writeDeadline_;
  websocket::stream<Stream> ws_;
  beast::flat_buffer buffer_;
  std::promise<bool> openedPromise_;
  std::thread thread_;

  // Under streamMutex_: handlers and direct writes only.
  bool settled_ = false;  // the opening has succeeded or failed
  bool timedOut_ = false;
  bool ended_ = false;
  bool writing_ = false;
  std::chrono::steady_clock::time_point writeStarted_;  // of the write in progress
  bool writeDeadlinePending_ = false;
  Frame current_;

  mutable std::mutex queueMutex_;  // guards queue_, queuedBytes_, pumping_ and refusing_
  std::deque<Frame> queue_;
  std::size_t queuedBytes_ = 0;    // message payloads queued or being written
  bool pumping_ = false;           // a Pump is posted or a frame is being written
  std::atomic<bool> busy_{false};  // pumping_, readable without the lock: only a hint
  bool refusing_ = false;          // closing or closed: frames are no longer taken

  std::mutex endMutex_;  // guards threadEnded_
  std::condition_variable endCv_;
  bool threadEnded_ = false;
};

std::string WebSocketClient::ParseUrl(const std::string& url, Endpoint& out) {
  const auto bad = [&url](std::string_view why) {
    return fmt::format("Malformed WebSocket URL \"{}\": {}", url, why);
  };
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return bad("spaces and control characters are not allowed");
  }
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return bad("expected ws:// or wss://");
  const std::string scheme = Lower(std::string_view(url).substr(0, schemeEnd));
  if (scheme != "ws" && scheme != "wss") return bad("the scheme must be ws or wss");
  out.tls = scheme == "wss";
  const std::size_t authorityStart = schemeEnd + 3;
  const std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  const std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
  if (authority.find('@') != std::string::npos) return bad("user names are not supported");
  std::string portText;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return bad("unclosed IPv6 address");
    out.host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return bad("junk after the IPv6 address");
    if (!rest.empty()) {
      portText = rest.substr(1);
      if (portText.empty()) return bad("empty port");
    }
  } else {
    const std::size_t colon = authority.rfind(':');
    out.host = authority.substr(0, colon);
    if (colon != std::string::npos) portText = authority.substr(colon + 1);
    if (colon != std::string::npos && portText.empty()) return bad("empty port");
    if (out.host.find(':') != std::string::npos) {
      return bad("an IPv6 address must be in brackets, as in ws://[::1]:port/");
    }
  }
  if (out.host.empty()) return bad("no host");
  if (std::any_of(authority.begin(), authority.end(), [](unsigned char c) { return c >= 0x80; })) {
    return bad("only ASCII host names are supported");
  }
  if (!portText.empty()) {
    const bool digits =
        portText.size() <= 5 && std::all_of(portText.begin(), portText.end(),
                                            [](unsigned char c) { return std::isdigit(c) != 0; });
    if (!digits || std::stoi(portText) < 1 || std::stoi(portText) > 65535) {
      return bad("the port must be a number from 1 to 65535");
    }
  }
  out.port = portText.empty() ? (out.tls ? "443" : "80") : portText;
  out.hostHeader = authority;
  if (url.find('#', authorityStart) != std::string::npos) return bad("fragments are not allowed");
  out.target = authorityEnd == std::string::npos ? "/" : url.substr(authorityEnd);
  if (out.target.front() == '?') out.target.insert(out.target.begin(), '/');
  // The request line is ASCII: raw UTF-8 in the path or query goes as %XX.
  std::string encoded;
  for (const char c : out.target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      encoded.push_back(c);
    } else {
      encoded += fmt::format("%{:02X}", byte);
    }
  }
  out.target = std::move(encoded);
  return {};
}

WebSocketClient::WebSocketClient(std::string url)
    : url_(std::move(url)), endpoint_(std::make_unique<Endpoint>()) {
  urlProblem_ = ParseUrl(url_, *endpoint_);
}

WebSocketClient::~WebSocketClient() {
  {
    const std::lock_guard lifecycle(lifecycleMutex_);
    destroying_ = true;
    CloseLocked();
  }
  // A Connect on another thread has seen its session cancelled; let it return before the
  // members it still touches go.
  const std::lock_guard connecting(connectMutex_);
}

WebSocketClient::Settings WebSocketClient::EffectiveSettings() const {
  const auto seconds = [](double value, double fallback) {
    return std::isfinite(value) && value > 0.0 ? value : fallback;
  };
  Settings settings;
  settings.connectTimeout = seconds(connectTimeout_, kDefaultConnectTimeout);
  settings.idleTimeout = seconds(idleTimeout_, kDefaultIdleTimeout);
  settings.writeTimeout = seconds(writeTimeout_, kDefaultWriteTimeout);
  settings.maxQueuedBytes = maxQueuedBytes_ > 0 ? maxQueuedBytes_ : kDefaultMaxQueuedBytes;
  return settings;
}

bool WebSocketClient::Connect() {
  if (tSessionOfThisThread != nullptr) {
    ReportError("WebSocket Connect cannot be called from the client's own callbacks");
    return false;
  }
  const std::lock_guard connecting(connectMutex_);
  std::future<bool> opened;
  {
    // Not held while waiting below, so Close and destruction can cancel the attempt.
    const std::lock_guard lifecycle(lifecycleMutex_);
    if (destroying_) return false;
    if (IsConnected()) return true;
    if (!urlProblem_.empty()) {
      ReportError(urlProblem_);
      return false;
    }
    CloseLocked();
    const Settings settings = EffectiveSettings();
    std::unique_ptr<Session> session;
    if (endpoint_->tls) {
      session = std::make_unique<StreamSession<beast::ssl_stream<beast::tcp_stream>>>(
          *this, *endpoint_, settings);
    } else {
      session = std::make_unique<StreamSession<beast::tcp_stream>>(*this, *endpoint_, settings);
    }
    // Published before it starts: its onOpen may send at once, from its own thread, and a send
    // must find the session it runs in.
    Session& starting = *session;
    {
      const std::lock_guard lock(sessionMutex_);
      session_ = std::move(session);
    }
    opened = starting.Start();
  }
  return opened.get();
}

bool WebSocketClient::IsConnected() const {
  const std::lock_guard lock(sessionMutex_);
  return session_ && session_->IsOpen();
}

std::size_t WebSocketClient::QueuedBytes() const {
  const std::lock_guard lock(sessionMutex_);
  return session_ ? session_->QueuedBytes() : 0;
}

bool WebSocketClient::Send(std::span<const std::uint8_t> bytes) {
  return Enqueue(FrameKind::kBinary,
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool WebSocketClient::Send(const std::vector<std::uint8_t>& bytes) {
  return Send(std::span<const std::uint8_t>(bytes));
}

bool WebSocketClient::SendText(std::string_view text) {
  return Enqueue(FrameKind::kText, text);
}

bool WebSocketClient::Ping() {
  return Enqueue(FrameKind::kPing, {});
}

bool WebSocketClient::Pong() {
  return Enqueue(FrameKind::kPong, {});
}

void WebSocketClient::Close() {
  if (tSessionOfThisThread != nullptr) {
    // On the network thread: start the close and let the thread run it; joining it here would
    // wait on ourselves.
    const std::lock_guard lock(sessionMutex_);
    if (session_ && session_.get() == tSessionOfThisThread) session_->RequestClose();
    return;
  }
  const std::lock_guard lifecycle(lifecycleMutex_);
  CloseLocked();
}

bool WebSocketClient::Enqueue(FrameKind kind, std::string_view payload) {
  Session::Queued queued = Session::Queued::kClosed;
  {
    const std::lock_guard lock(sessionMutex_);
    if (session_ && session_->IsOpen()) queued = session_->Enqueue(kind, payload);
  }
  if (queued == Session::Queued::kClosed) {
    ReportError(fmt::format("WebSocket to {} is not open: message dropped", url_));
  }
  return queued == Session::Queued::kYes;
}

void WebSocketClient::ReportError(const std::string& text) const {
  Invoke(onError, text);
}

void WebSocketClient::CloseLocked() {
  std::unique_ptr<Session> closing;
  {
    const std::lock_guard lock(sessionMutex_);
    closing = std::move(session_);
  }
  if (!closing) return;
  closing->RequestClose();
  const auto wait = std::chrono::milliseconds(static_cast<long>(kCloseTimeout * 1000) + 1000);
  if (!closing->WaitEnded(wait)) closing->Abort();
  closing->Join();
}

}  // namespace engine
