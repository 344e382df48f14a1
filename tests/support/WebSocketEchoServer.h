#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

// A WebSocket server on 127.0.0.1 (port chosen by the OS) that sends every message back as it
// came, text as text and binary as binary. Runs on one thread of its own, started by the
// constructor and joined by the destructor.
class WebSocketEchoServer {
 public:
  WebSocketEchoServer();
  ~WebSocketEchoServer();
  WebSocketEchoServer(const WebSocketEchoServer&) = delete;
  WebSocketEchoServer& operator=(const WebSocketEchoServer&) = delete;

  int port() const;
  // "ws://127.0.0.1:<port>" followed by `path`.
  std::string Url(std::string_view path = "/") const;
  // Connections whose opening handshake succeeded, so far.
  int accepted() const;
  // Sends a close frame with `code` and `reason` on every open connection.
  void CloseAll(int code, std::string reason);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
