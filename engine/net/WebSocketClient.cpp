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
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <optional>
#include <random>
#include <thread>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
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
// io_context on its own thread; outgoing frames wait in `queue_` and go out in batches.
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

// After the opening handshake the session speaks the WebSocket framing itself, so that it can
// write every queued frame in one gathered write and hand over every frame a read brought in
// one handler: a message costs a few bytes of header, not a syscall and a wake-up of its own.
template <class Stream>
class WebSocketClient::StreamSession final : public WebSocketClient::Session {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;
  // Small payloads are masked straight into the batch's contiguous bytes, so a batch of game
  // messages is one buffer; larger ones are masked in place and written from where they are.
  static constexpr std::size_t kCopyBelowBytes = 1024;
  // A batch stops growing past this, so the write deadline still bounds about one message's
  // worth of progress rather than the whole backlog.
  static constexpr std::size_t kMaxBatchBytes = std::size_t{256} * 1024;
  static constexpr std::size_t kReadSliceBytes = std::size_t{16} * 1024;
  // A read buffer grown past this by a large message is given back once it is handled.
  static constexpr std::size_t kKeptReadBufferBytes = std::size_t{256} * 1024;
  // How often the idle check looks, as a fraction of the idle timeout.
  static constexpr int kIdleChecksPerTimeout = 8;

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
        idleCheck_(executor_),
        stream_(MakeStream()),
        maskRandom_(std::random_device{}()) {}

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
      direct =
          stream.owns_lock() && !pumping_ && queue_.empty() && !ended_ && !writing_ && !closing_;
      if (!direct) queue_.push_back(MakeFrame(kind, payload));
      post = !pumping_ && !direct;
      pumping_ = true;
      busy_.store(true, std::memory_order_relaxed);
    }
    if (direct) {
      batch_.clear();
      batch_.push_back(MakeFrame(kind, payload));
      WriteBatch();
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
    asio::post(executor_, [this] { Ended(kAbnormal, "", ""); });
  }

  bool WaitEnded(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(endMutex_);
    return endCv_.wait_for(lock, timeout, [this] { return threadEnded_; });
  }

  void Join() override {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

 private:
  static constexpr int kNormal = 1000;
  static constexpr int kNoStatus = 1005;
  static constexpr int kAbnormal = 1006;
  static constexpr int kProtocolError = 1002;
  static constexpr int kTooBig = 1009;
  static constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

  enum Opcode : std::uint8_t {
    kContinuation = 0x0,
    kTextOp = 0x1,
    kBinaryOp = 0x2,
    kCloseOp = 0x8,
    kPingOp = 0x9,
    kPongOp = 0xA,
  };

  struct Frame {
    FrameKind kind = FrameKind::kBinary;
    std::string payload;  // a close frame's is its code and reason
  };

  // A stretch of a batch: in batchBytes_ (by offset) or in a frame's own payload.
  struct Piece {
    const std::string* payload = nullptr;  // null: batchBytes_[offset, offset + size)
    std::size_t offset = 0;
    std::size_t size = 0;
  };

  static std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long>(seconds * 1000.0));
  }

  static std::string Base64(const unsigned char* bytes, std::size_t size) {
    std::string text(4 * ((size + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(size));
    return text;
  }

  static std::string ClosePayload(int code, std::string_view reason = {}) {
    std::string payload;
    if (code == kNoStatus) return payload;
    payload.push_back(static_cast<char>((code >> 8) & 0xFF));
    payload.push_back(static_cast<char>(code & 0xFF));
    payload.append(reason);
    return payload;
  }

  static Frame MakeFrame(FrameKind kind, std::string_view payload) {
    if (kind == FrameKind::kClose) return Frame{kind, ClosePayload(kNormal)};
    return Frame{kind, std::string(payload)};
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
      beast::get_lowest_layer(stream_).close();
    });
    resolver_.async_resolve(endpoint_.host, endpoint_.port,
                            [this](beast::error_code ec, const tcp::resolver::results_type& found) {
                              if (ec) return Fail("resolve", ec.message());
                              Connect(found);
                            });
  }

  void Connect(const tcp::resolver::results_type& found) {
    beast::get_lowest_layer(stream_).async_connect(
        found, [this](beast::error_code ec, const tcp::endpoint&) {
          if (ec) return Fail("connect", ec.message());
          // Small game messages must not wait for Nagle's coalescing.
          beast::get_lowest_layer(stream_).socket().set_option(tcp::no_delay(true), ec);
          if constexpr (kTls) {
            TlsHandshake();
          } else {
            Handshake();
          }
        });
  }

  void TlsHandshake() {
    if constexpr (kTls) {
      // SNI, so a shared host presents the right certificate.
      SSL_set_tlsext_host_name(stream_.native_handle(), endpoint_.host.c_str());
      stream_.set_verify_callback(asio::ssl::host_name_verification(endpoint_.host));
      stream_.async_handshake(asio::ssl::stream_base::client, [this](beast::error_code ec) {
        if (ec) return Fail("TLS handshake", ec.message());
        Handshake();
      });
    }
  }

  // The upgrade request and its answer are ours too: whatever the server sends right behind
  // its 101 (a room server greets at once) stays in our read buffer for the first parse.
  void Handshake() {
    unsigned char nonce[16];
    RAND_bytes(nonce, sizeof nonce);
    const std::string key = Base64(nonce, sizeof nonce);
    const std::string keyed = key + std::string(kAcceptGuid);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size(), digest);
    expectedAccept_ = Base64(digest, sizeof digest);
    request_ = fmt::format(
        "GET {} HTTP/1.1\r\nHost: {}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: {}\r\nSec-WebSocket-Version: 13\r\nUser-Agent: Corvantel/0.1\r\n\r\n",
        endpoint_.target, endpoint_.hostHeader, key);
    asio::async_write(stream_, asio::buffer(request_), [this](beast::error_code ec, std::size_t) {
      if (ec) return Fail("handshake", ec.message());
      response_.emplace();
      beast::http::async_read_header(stream_, readBuffer_, *response_,
                                     [this](beast::error_code readEc, std::size_t) {
                                       if (readEc) return Fail("handshake", readEc.message());
                                       const std::string problem = CheckUpgrade(response_->get());
                                       response_.reset();
                                       if (!problem.empty()) return Fail("handshake", problem);
                                       Opened();
                                     });
    });
  }

  std::string CheckUpgrade(const beast::http::response_header<>& answer) const {
    if (answer.result_int() != 101) {
      return fmt::format("the server answered {} instead of switching protocols",
                         answer.result_int());
    }
    const auto header = [&answer](auto name) {
      const beast::string_view value = answer[name];
      return std::string(value.data(), value.size());
    };
    if (Lower(header(beast::http::field::upgrade)) != "websocket") {
      return "the answer does not upgrade to websocket";
    }
    if (Lower(header(beast::http::field::connection)).find("upgrade") == std::string::npos) {
      return "the answer's Connection header has no upgrade";
    }
    if (header("Sec-WebSocket-Accept") != expectedAccept_) {
      return "the answer's Sec-WebSocket-Accept does not match our key";
    }
    return {};
  }

  void Fail(std::string_view step, std::string_view why) {
    if (settled_) return;
    settled_ = true;
    deadline_.cancel();
    {
      const std::lock_guard lock(queueMutex_);
      refusing_ = true;
    }
    beast::error_code ignored;
    beast::get_lowest_layer(stream_).socket().close(ignored);
    const std::string text =
        timedOut_
            ? fmt::format("WebSocket connect to {} timed out after {} s", client_.url(),
                          std::chrono::duration<double>(timeout_).count())
            : fmt::format("WebSocket connect to {} failed ({}): {}", client_.url(), step, why);
    Invoke(client_.onError, text);
    ended_ = true;
    openedPromise_.set_value(false);
    io_.stop();
  }

  void Opened() {
    if (settled_) return;
    settled_ = true;
    deadline_.cancel();
    lastHeard_ = std::chrono::steady_clock::now();
    WaitForIdleCheck(lastHeard_ + IdleCheckPeriod());
    open_.store(true, std::memory_order_release);
    Invoke(client_.onOpen);
    openedPromise_.set_value(true);
    if (ended_) return;
    // Frames that came with the handshake's answer.
    Parse();
    if (!ended_ && !failing_) Read();
  }

  // --- liveness: one timer for the connection's whole life ---

  std::chrono::steady_clock::duration IdleCheckPeriod() const {
    return std::max<std::chrono::steady_clock::duration>(idleTimeout_ / kIdleChecksPerTimeout,
                                                         std::chrono::milliseconds(1));
  }

  // Reads only count bytes; this looks at the count now and then, so a busy connection pays
  // nothing per read for its liveness. Nothing heard for half the idle time sends a ping,
  // for the whole of it ends the connection.
  void WaitForIdleCheck(std::chrono::steady_clock::time_point at) {
    idleCheck_.expires_at(at);
    idleCheck_.async_wait([this, at](beast::error_code ec) {
      if (ec || ended_) return;
      const auto now = std::chrono::steady_clock::now();
      if (bytesRead_ != bytesSeen_) {
        bytesSeen_ = bytesRead_;
        lastHeard_ = now;
        pinged_ = false;
      } else if (now - lastHeard_ >= idleTimeout_) {
        return Ended(
            kAbnormal, "",
            fmt::format("WebSocket connection to {} lost: nothing arrived for {} s", client_.url(),
                        std::chrono::duration<double>(idleTimeout_).count()));
      } else if (now - lastHeard_ >= idleTimeout_ / 2 && !pinged_) {
        pinged_ = true;
        EnqueueInternal(FrameKind::kPing, {});
      }
      WaitForIdleCheck(std::max(at + IdleCheckPeriod(), now));
    });
  }

  // --- reading ---

  void Read() {
    const std::size_t want = std::max(kReadSliceBytes, needed_);
    stream_.async_read_some(
        readBuffer_.prepare(want), [this](beast::error_code ec, std::size_t read) {
          if (ended_) return;
          readBuffer_.commit(read);
          bytesRead_ += read;
          if (ec) {
            // After the closing handshake the peer's end of the stream is the expected end.
            if (draining_) return Ended(peerCode_, peerReason_, "");
            return Ended(
                kAbnormal, "",
                fmt::format("WebSocket connection to {} lost: {}", client_.url(), ec.message()));
          }
          if (draining_) {
            readBuffer_.consume(readBuffer_.size());
          } else {
            Parse();
          }
          if (!ended_ && !failing_) Read();
        });
  }

  static std::uint64_t BigEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
      value = (value << 8) | bytes[i];
    return value;
  }

  // Handles every whole frame in the read buffer; notes in needed_ how much more the next one
  // wants.
  void Parse() {
    needed_ = 0;
    while (!ended_ && !failing_ && !draining_) {
      const auto data = readBuffer_.data();
      const auto* const bytes = static_cast<const std::uint8_t*>(data.data());
      const std::size_t have = data.size();
      if (have < 2) return;
      const bool fin = (bytes[0] & 0x80) != 0;
      const int opcode = bytes[0] & 0x0F;
      const int shortLength = bytes[1] & 0x7F;
      const std::size_t header = shortLength == 127 ? 10 : shortLength == 126 ? 4 : 2;
      if (have < header) return;
      std::uint64_t length = static_cast<std::uint64_t>(shortLength);
      if (shortLength == 126) length = BigEndian(bytes + 2, 2);
      if (shortLength == 127) length = BigEndian(bytes + 2, 8);
      if ((bytes[0] & 0x70) != 0) return ProtocolFault("reserved bits set");
      if ((bytes[1] & 0x80) != 0) return ProtocolFault("a masked frame from the server");
      const bool control = (opcode & 0x8) != 0;
      if (control) {
        if (opcode != kCloseOp && opcode != kPingOp && opcode != kPongOp) {
          return ProtocolFault("an unknown control frame");
        }
        if (!fin || length > 125) return ProtocolFault("a fragmented or long control frame");
      } else {
        if (opcode != kContinuation && opcode != kTextOp && opcode != kBinaryOp) {
          return ProtocolFault("an unknown data frame");
        }
        if ((opcode == kContinuation) != inMessage_) {
          return ProtocolFault(inMessage_ ? "a new message inside a fragmented one"
                                          : "a continuation with no message");
        }
        if (length > kMaxReceiveBytes - partial_.size()) {
          return Fault(kTooBig, fmt::format("WebSocket connection to {} lost: a message above "
                                            "{} bytes",
                                            client_.url(), kMaxReceiveBytes));
        }
      }
      if (have - header < length) {
        needed_ = header + static_cast<std::size_t>(length) - have;
        return;
      }
      const std::uint8_t* const payload = bytes + header;
      const auto size = static_cast<std::size_t>(length);
      if (control) {
        Control(opcode, payload, size);
      } else if (fin && !inMessage_) {
        Invoke(client_.onMessage, std::vector<std::uint8_t>(payload, payload + size));
      } else {
        partial_.insert(partial_.end(), payload, payload + size);
        inMessage_ = !fin;
        if (fin) Invoke(client_.onMessage, std::exchange(partial_, {}));
      }
      readBuffer_.consume(header + size);
      if (readBuffer_.size() == 0 && readBuffer_.capacity() > kKeptReadBufferBytes) {
        readBuffer_.shrink_to_fit();
      }
    }
  }

  void Control(int opcode, const std::uint8_t* payload, std::size_t size) {
    if (opcode == kPingOp) {
      EnqueueInternal(FrameKind::kPong,
                      std::string_view(reinterpret_cast<const char*>(payload), size));
    } else if (opcode == kPongOp) {
      Invoke(client_.onPong);
    } else {
      if (size == 1) return ProtocolFault("a close frame of one byte");
      const int code = size >= 2 ? static_cast<int>(BigEndian(payload, 2)) : kNoStatus;
      PeerClosing(
          code, std::string(reinterpret_cast<const char*>(payload) + std::min<std::size_t>(size, 2),
                            size - std::min<std::size_t>(size, 2)));
    }
  }

  // The peer's close frame. Answering it waits for the write under way, and a peer that has
  // stopped reading never lets that finish: the connection would hang on until the write
  // deadline and end as if dropped. The peer is leaving anyway, so a write of ours still under
  // way ends the connection now, with the peer's code and reason; otherwise the answer goes
  // out before anything still queued, which is dropped.
  void PeerClosing(int code, std::string reason) {
    peerCode_ = code;
    peerReason_ = std::move(reason);
    closeReceived_ = true;
    if (closeSent_) return FinishClose();
    if (writing_) {
      // Our own close in this very batch makes it the answer.
      if (batchHasClose_) return;
      return Ended(peerCode_, peerReason_, "");
    }
    closing_ = true;
    batch_.clear();
    batch_.push_back(Frame{FrameKind::kClose, ClosePayload(code)});
    WriteBatch();
  }

  void ProtocolFault(std::string_view what) {
    Fault(kProtocolError,
          fmt::format("WebSocket connection to {} lost: protocol error ({})", client_.url(), what));
  }

  // The peer broke the protocol or a limit: it gets a close frame with the code when nothing
  // else is being written, and here the connection ends as dropped, with the reason.
  void Fault(int code, std::string error) {
    failing_ = true;
    faultError_ = std::move(error);
    if (writing_) return Ended(kAbnormal, "", faultError_);
    closing_ = true;
    batch_.clear();
    batch_.push_back(Frame{FrameKind::kClose, ClosePayload(code)});
    WriteBatch();
  }

  // Both close frames have been seen: stop sending and wait (bounded) for the peer to end the
  // stream, so our last frame is not lost to a reset.
  void FinishClose() {
    if (draining_) return;
    draining_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (!closeTimerArmed_) ArmCloseTimer();
    // An answer that arrived with its own read is already handled; the read loop goes on.
  }

  void ArmCloseTimer() {
    closeTimerArmed_ = true;
    deadline_.expires_after(Milliseconds(kCloseTimeout));
    deadline_.async_wait([this](beast::error_code ec) {
      if (ec || ended_) return;
      if (draining_) return Ended(peerCode_, peerReason_, "");
      Ended(kAbnormal, "",
            fmt::format("WebSocket close of {} failed: no answer in {} s", client_.url(),
                        kCloseTimeout));
    });
  }

  // --- writing ---

  // On the network thread: frames of our own (pongs, keep-alive pings) join the queue.
  void EnqueueInternal(FrameKind kind, std::string_view payload) {
    if (ended_ || closing_ || closeSent_) return;
    {
      const std::lock_guard lock(queueMutex_);
      queue_.push_back(Frame{kind, std::string(payload)});
      pumping_ = true;
      busy_.store(true, std::memory_order_relaxed);
    }
    Pump();
  }

  void Pump() {
    if (ended_ || writing_ || closing_) return;
    {
      const std::lock_guard lock(queueMutex_);
      if (queue_.empty()) {
        pumping_ = false;
        busy_.store(false, std::memory_order_relaxed);
        return;
      }
      batch_.clear();
      std::size_t bytes = 0;
      do {
        bytes += queue_.front().payload.size();
        const bool close = queue_.front().kind == FrameKind::kClose;
        batch_.push_back(std::move(queue_.front()));
        queue_.pop_front();
        if (close) break;
      } while (!queue_.empty() && bytes < kMaxBatchBytes);
    }
    WriteBatch();
  }

  static std::uint8_t OpcodeOf(FrameKind kind) {
    switch (kind) {
      case FrameKind::kBinary:
        return kBinaryOp;
      case FrameKind::kText:
        return kTextOp;
      case FrameKind::kPing:
        return kPingOp;
      case FrameKind::kPong:
        return kPongOp;
      case FrameKind::kClose:
        return kCloseOp;
    }
    return kBinaryOp;
  }

  // XORs with the frame's masking key, eight bytes at a time.
  static void Mask(std::uint8_t* out, const std::uint8_t* in, std::size_t size, std::uint32_t key) {
    std::uint8_t keyBytes[8];
    std::memcpy(keyBytes, &key, 4);
    std::memcpy(keyBytes + 4, &key, 4);
    std::uint64_t wide = 0;
    std::memcpy(&wide, keyBytes, 8);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t chunk = 0;
      std::memcpy(&chunk, in + i, 8);
      chunk ^= wide;
      std::memcpy(out + i, &chunk, 8);
    }
    for (; i < size; ++i)
      out[i] = in[i] ^ keyBytes[i % 4];
  }

  // Under the stream lock, with nothing else being written: frames batch_ and writes them in
  // one go.
  void WriteBatch() {
    batchBytes_.clear();
    batchHasClose_ = false;
    pieces_.clear();
    const auto appendOwn = [this](std::size_t from) {
      if (batchBytes_.size() == from) return;
      if (!pieces_.empty() && pieces_.back().payload == nullptr) {
        pieces_.back().size += batchBytes_.size() - from;
      } else {
        pieces_.push_back({nullptr, from, batchBytes_.size() - from});
      }
    };
    for (Frame& frame : batch_) {
      if (frame.kind == FrameKind::kClose) batchHasClose_ = true;
      const std::size_t size = frame.payload.size();
      const std::size_t from = batchBytes_.size();
      std::uint8_t header[14];
      std::size_t headerSize = 2;
      header[0] = static_cast<std::uint8_t>(0x80 | OpcodeOf(frame.kind));
      if (size < 126) {
        header[1] = static_cast<std::uint8_t>(0x80 | size);
      } else if (size <= 0xFFFF) {
        header[1] = 0x80 | 126;
        header[2] = static_cast<std::uint8_t>(size >> 8);
        header[3] = static_cast<std::uint8_t>(size);
        headerSize = 4;
      } else {
        header[1] = 0x80 | 127;
        for (int i = 0; i < 8; ++i)
          header[2 + i] =
              static_cast<std::uint8_t>(static_cast<std::uint64_t>(size) >> (56 - 8 * i));
        headerSize = 10;
      }
      const std::uint32_t key = maskRandom_();
      std::memcpy(header + headerSize, &key, 4);
      headerSize += 4;
      batchBytes_.append(reinterpret_cast<const char*>(header), headerSize);
      auto* const own = reinterpret_cast<std::uint8_t*>(frame.payload.data());
      if (size < kCopyBelowBytes) {
        batchBytes_.resize(batchBytes_.size() + size);
        Mask(reinterpret_cast<std::uint8_t*>(batchBytes_.data()) + batchBytes_.size() - size, own,
             size, key);
        appendOwn(from);
      } else {
        Mask(own, own, size, key);
        appendOwn(from);
        pieces_.push_back({&frame.payload, 0, size});
      }
    }
    buffers_.clear();
    for (const auto& piece : pieces_) {
      const char* const base = piece.payload ? piece.payload->data() : batchBytes_.data();
      buffers_.emplace_back(base + piece.offset, piece.size);
    }
    writing_ = true;
    ArmWriteDeadline();
    asio::async_write(stream_, buffers_,
                      [this](beast::error_code ec, std::size_t) { Written(ec); });
  }

  // A peer that stops reading leaves our write waiting for its TCP window forever; this bounds
  // the wait. One timer serves every write: each write only notes its start, and the timer,
  // when it fires, checks the write in progress then, so a busy connection does not re-arm a
  // timer per write.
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
      Ended(kAbnormal, "",
            fmt::format("WebSocket send to {} stalled: the peer read nothing for {} s",
                        client_.url(), std::chrono::duration<double>(writeTimeout_).count()));
    });
  }

  void Written(beast::error_code ec) {
    writing_ = false;
    // Ended already let go of the whole backlog, this batch included.
    if (ended_) return;
    std::size_t written = 0;
    for (const Frame& frame : batch_) {
      if (frame.kind == FrameKind::kBinary || frame.kind == FrameKind::kText) {
        written += frame.payload.size();
      }
    }
    {
      const std::lock_guard lock(queueMutex_);
      queuedBytes_ -= written;
    }
    const bool sentClose = batchHasClose_;
    batch_.clear();
    if (ec) {
      if (sentClose && closing_) {
        return Ended(kAbnormal, "",
                     fmt::format("WebSocket close of {} failed: {}", client_.url(), ec.message()));
      }
      return Ended(kAbnormal, "",
                   fmt::format("WebSocket send to {} failed: {}", client_.url(), ec.message()));
    }
    if (failing_) return Ended(kAbnormal, "", faultError_);
    if (sentClose) {
      closeSent_ = true;
      closing_ = true;
      if (closeReceived_) return FinishClose();
      return ArmCloseTimer();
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
    idleCheck_.cancel();
    std::size_t dropped = 0;
    {
      const std::lock_guard lock(queueMutex_);
      refusing_ = true;
      dropped =
          static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), [](const Frame& f) {
            return f.kind == FrameKind::kBinary || f.kind == FrameKind::kText;
          }));
      queue_.clear();
      // Only the batch being written is still counted, and it is abandoned with the socket.
      queuedBytes_ = 0;
    }
    beast::get_lowest_layer(stream_).close();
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
  asio::steady_timer deadline_;  // the opening, then the closing handshake
  asio::steady_timer writeDeadline_;
  asio::steady_timer idleCheck_;
  Stream stream_;
  std::promise<bool> openedPromise_;
  std::thread thread_;

  // Under streamMutex_: handlers and direct writes only.
  std::string request_;         // the upgrade request, while it is written
  std::string expectedAccept_;  // the Sec-WebSocket-Accept our key asks for
  std::optional<beast::http::response_parser<beast::http::empty_body>> response_;
  beast::flat_buffer readBuffer_;      // received bytes not yet handled
  std::size_t needed_ = 0;             // bytes the next frame still wants
  std::vector<std::uint8_t> partial_;  // a fragmented message so far
  bool inMessage_ = false;             // partial_ is open
  std::size_t bytesRead_ = 0;          // ever, for the idle check
  std::size_t bytesSeen_ = 0;          // bytesRead_ at the last idle check that saw news
  std::chrono::steady_clock::time_point lastHeard_;
  bool pinged_ = false;   // a keep-alive ping is out since lastHeard_
  bool settled_ = false;  // the opening has succeeded or failed
  bool timedOut_ = false;
  bool ended_ = false;
  bool writing_ = false;
  bool closing_ = false;        // a close frame is being written or went: nothing more after it
  bool closeSent_ = false;      // our close frame (or our answer to the peer's) is out
  bool closeReceived_ = false;  // the peer's close frame arrived
  bool draining_ = false;       // both close frames seen: waiting for the end of the stream
  bool closeTimerArmed_ = false;
  bool failing_ = false;  // ending for faultError_ once its close frame is out
  std::string faultError_;
  int peerCode_ = kNoStatus;
  std::string peerReason_;
  std::chrono::steady_clock::time_point writeStarted_;  // of the write in progress
  bool writeDeadlinePending_ = false;
  std::vector<Frame> batch_;  // being written
  bool batchHasClose_ = false;
  std::string batchBytes_;     // headers and small masked payloads of batch_
  std::vector<Piece> pieces_;  // where each buffer of the batch lies
  std::vector<asio::const_buffer> buffers_;
  std::mt19937 maskRandom_;  // client frames' masking keys

  mutable std::mutex queueMutex_;  // guards queue_, queuedBytes_, pumping_ and refusing_
  std::deque<Frame> queue_;
  std::size_t queuedBytes_ = 0;    // message payloads queued or being written
  bool pumping_ = false;           // a Pump is posted or a batch is being written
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
