#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A WebSocket connection (ws:// or wss://; TLS peer and host are verified) with a network
// thread of its own, which is also the thread that receives.
//
// Threading:
// - Connect blocks the calling thread until the connection is open or has failed; it may be
//   called again after a close or a failure, which makes a fresh connection, but never from a
//   callback (it reports an error there instead).
// - Send, SendText, Ping, Pong and Close are safe from any number of threads at once; each
//   message goes out whole, in the order the calls were made. A message to an idle connection
//   is written to the socket on the sending thread itself (saving a wake of the network
//   thread); its completion, like everything else, is handled on the network thread. Messages
//   that queue behind a write go out together, in one write.
// - The callbacks run on the receiving thread, one at a time. A send while not open is the one
//   exception: its error runs on the sending thread. Set the callbacks before Connect and leave
//   them alone while a connection is up; exceptions they throw are logged and swallowed.
// - Close and destruction cancel a Connect pending on another thread at once (it returns
//   false); destruction then waits for that Connect to return. Never destroy the client from
//   one of its own callbacks.
//
// Limits:
// - A received message above kMaxReceiveBytes (16 MiB) ends the connection: the peer gets
//   close code 1009, and here onError says why and onClose gets 1006.
// - Outgoing messages wait in a queue bounded by maxQueuedBytes(): Send refuses a message that
//   would take the backlog past it, so a sender to a slow peer can drop stale updates instead
//   of piling them up (see QueuedBytes). Control frames are not counted and always queue.
// - Liveness: when nothing at all has arrived for half of idleTimeout(), a ping goes out; when
//   nothing has arrived for the whole idleTimeout(), the connection ends (1006).
// - A message (or control frame) whose write has not finished after writeTimeout() ends the
//   connection (1006): the peer has stopped reading.
// Either way the end is one onError with the reason and one onClose.
class WebSocketClient {
 public:
  static constexpr double kDefaultConnectTimeout = 10.0;  // seconds
  static constexpr double kCloseTimeout = 3.0;            // seconds
  static constexpr std::size_t kMaxReceiveBytes = std::size_t{16} * 1024 * 1024;
  static constexpr std::size_t kDefaultMaxQueuedBytes = std::size_t{4} * 1024 * 1024;
  static constexpr double kDefaultIdleTimeout = 30.0;   // seconds
  static constexpr double kDefaultWriteTimeout = 20.0;  // seconds

  // The connection is open; runs before Connect returns true.
  std::function<void()> onOpen;
  // One received message, text or binary alike, as raw bytes.
  std::function<void(std::vector<std::uint8_t>)> onMessage;
  // A failed connect, a lost connection, or a message dropped because the client was not open.
  std::function<void(std::string)> onError;
  // The connection has ended: the close code (1006 when it dropped without a close frame) and
  // the peer's reason text.
  std::function<void(int, std::string)> onClose;
  // A pong control frame arrived.
  std::function<void()> onPong;

  // Nothing connects until Connect. A malformed URL is reported by Connect, not here.
  explicit WebSocketClient(std::string url);
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  const std::string& url() const { return url_; }
  // Bound on resolve, connect, TLS and the opening handshake together; read by Connect, which
  // takes the default for a value that is not above zero.
  double& connectTimeout() { return connectTimeout_; }  // seconds

  // Connection settings, read by Connect for the connection it makes; a value that is not above
  // zero (or not finite) takes the default.
  void SetMaxQueuedBytes(std::size_t bytes) { maxQueuedBytes_ = bytes; }
  std::size_t maxQueuedBytes() const { return maxQueuedBytes_; }
  void SetIdleTimeout(double seconds) { idleTimeout_ = seconds; }
  double idleTimeout() const { return idleTimeout_; }
  void SetWriteTimeout(double seconds) { writeTimeout_ = seconds; }
  double writeTimeout() const { return writeTimeout_; }

  // The backlog: bytes of messages accepted by Send and not yet written to the socket (the one
  // being written included); 0 when not connected. Any thread.
  std::size_t QueuedBytes() const;

  // Opens the connection; true when open (at once when it already is).
  bool Connect();
  bool IsConnected() const;
  // Queues a binary message; false (and an error callback) when not open, and false alone when
  // the backlog would pass maxQueuedBytes() (a message larger than the bound still goes when
  // the backlog is empty).
  bool Send(std::span<const std::uint8_t> bytes);
  bool Send(const std::vector<std::uint8_t>& bytes);
  // Queues a text message, the same way; the text must be UTF-8.
  bool SendText(std::string_view text);
  // Queues a ping control frame with an empty payload.
  bool Ping();
  // Queues a pong control frame with an empty payload.
  bool Pong();
  // Sends a normal close after the messages already queued and waits (up to kCloseTimeout) for
  // the peer's answer. From a callback it only starts the close.
  void Close();

 private:
  struct Endpoint;
  class Session;
  template <class Stream>
  class StreamSession;
  enum class FrameKind { kBinary, kText, kPing, kPong, kClose };

  // Parses ws[s]://host[:port][/path][?query]; returns the problem, or empty when it parsed.
  static std::string ParseUrl(const std::string& url, Endpoint& out);
  struct Settings {
    double connectTimeout = kDefaultConnectTimeout;  // seconds
    double idleTimeout = kDefaultIdleTimeout;        // seconds
    double writeTimeout = kDefaultWriteTimeout;      // seconds
    std::size_t maxQueuedBytes = kDefaultMaxQueuedBytes;
  };

  bool Enqueue(FrameKind kind, std::string_view payload);
  void ReportError(const std::string& text) const;
  void CloseLocked();
  Settings EffectiveSettings() const;

  std::string url_;
  double connectTimeout_ = kDefaultConnectTimeout;  // seconds
  double idleTimeout_ = kDefaultIdleTimeout;        // seconds
  double writeTimeout_ = kDefaultWriteTimeout;      // seconds
  std::size_t maxQueuedBytes_ = kDefaultMaxQueuedBytes;
  std::unique_ptr<Endpoint> endpoint_;
  std::string urlProblem_;
  std::mutex connectMutex_;          // one Connect at a time, held while it waits
  std::mutex lifecycleMutex_;        // serialises starting, closing and destroying sessions
  bool destroying_ = false;          // guarded by lifecycleMutex_
  mutable std::mutex sessionMutex_;  // guards session_
  std::unique_ptr<Session> session_;
};

}  // namespace engine
