#pragma once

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
//   message goes out whole, in the order the calls were made.
// - The callbacks run on the receiving thread, one at a time. A send while not open is the one
//   exception: its error runs on the sending thread. Set the callbacks before Connect and leave
//   them alone while a connection is up; exceptions they throw are logged and swallowed.
// - Destruction closes the connection and joins the thread; never destroy the client from one
//   of its own callbacks.
class WebSocketClient {
 public:
  static constexpr double kDefaultConnectTimeout = 10.0;  // seconds
  static constexpr double kCloseTimeout = 3.0;            // seconds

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

  // Opens the connection; true when open (at once when it already is).
  bool Connect();
  bool IsConnected() const;
  // Queues a binary message; false (and an error callback) when not open.
  bool Send(std::span<const std::uint8_t> bytes);
  bool Send(const std::vector<std::uint8_t>& bytes);
  // Queues a text message; the text must be UTF-8.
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
  bool Enqueue(FrameKind kind, std::string_view payload);
  void ReportError(const std::string& text) const;
  void CloseLocked();

  std::string url_;
  double connectTimeout_ = kDefaultConnectTimeout;  // seconds
  std::unique_ptr<Endpoint> endpoint_;
  std::string urlProblem_;
  std::mutex lifecycleMutex_;        // serialises Connect, Close and destruction
  mutable std::mutex sessionMutex_;  // guards session_
  std::unique_ptr<Session> session_;
};

}  // namespace engine
