// Under -fsanitize=thread GCC warns at each memory fence in Asio's handler calls, which
// ThreadSanitizer does not model; the hand-over itself goes through Asio's scheduler mutex,
// which it does see, so the warning is noise here.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "tests/support/WebSocketEchoServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace testing_support {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// One client connection. Each pending operation holds a shared_ptr to the session, so it lives as
// long as something is outstanding and frees itself when the read loop ends. It must therefore be
// owned by a shared_ptr before Start(). Its handlers, and the Close() and Drop() calls posted by
// Impl, run on the network thread, so its fields need no lock.
class EchoSession : public std::enable_shared_from_this<EchoSession> {
 public:
  EchoSession(tcp::socket socket, std::atomic<int>& accepted)
      : ws_(std::move(socket)), accepted_(accepted) {}

  // Small echo frames should leave at once, hence no_delay. The connection is counted only after
  // the WebSocket handshake succeeds, not on the TCP accept.
  void Start() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).set_option(tcp::no_delay(true), ignored);
    ws_.async_accept([self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      ++self->accepted_;
      self->open_ = true;
      if (self->closing_) self->SendClose();
      self->Read();
    });
  }

  // The client may count as connected before this side's accept has completed; a close asked
  // for in between goes out right after it.
  void Close(websocket::close_reason reason) {
    // Only the first close request counts; a later one with another reason is ignored, so
    // async_close is started at most once.
    if (closing_) return;
    closing_ = true;
    closeReason_ = reason;
    if (open_) SendClose();
  }

  // Cuts the TCP connection without a close frame. Outstanding operations then finish with an
  // error, and their handlers let go of the session.
  void Drop() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
  }

 private:
  void SendClose() {
    // The handler is empty but still needed: its captured pointer keeps the stream alive until the
    // close completes.
    ws_.async_close(closeReason_, [self = shared_from_this()](beast::error_code) {});
  }

  // Reads one message, writes it back, then reads again, so there is never more than one echo
  // write in flight. Any read error, including an ordinary close by the client, ends the loop.
  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        self->open_ = false;
        return;
      }
      // No message may follow a close frame, so those arriving now are discarded. Reading goes on
      // until the closing handshake ends it with an error.
      if (self->closing_) {
        self->buffer_.consume(self->buffer_.size());
        return self->Read();
      }
      // The outgoing type must be set for each message, since a client may mix text and binary.
      self->ws_.text(self->ws_.got_text());
      self->ws_.async_write(self->buffer_.data(),
                            [self](beast::error_code writeError, std::size_t) {
                              // The write uses the buffer's memory directly, so the bytes can be
                              // released only once it has finished.
                              self->buffer_.consume(self->buffer_.size());
                              if (writeError) return;
                              self->Read();
                            });
    });
  }

  websocket::stream<tcp::socket> ws_;
  std::atomic<int>& accepted_;
  beast::flat_buffer buffer_;
  bool open_ = false;
  bool closing_ = false;
  websocket::close_reason closeReason_;
};

}  // namespace

// Owns the I/O context, the acceptor and the network thread. Other threads never touch a session
// directly: they post work to io_, and only the atomic counter and the fixed port are read from
// outside.
class WebSocketEchoServer::Impl {
 public:
  Impl() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    // The first accept must be pending before the thread starts, because run() returns at once
    // when there is no work.
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }

  // The context is not stopped by force. Closing the acceptor and the sessions makes their
  // operations fail, run() then runs out of work and returns, and the join completes.
  ~Impl() {
    asio::post(io_, [this] {
      beast::error_code ignored;
      acceptor_.close(ignored);
      for (const auto& weak : sessions_) {
        if (const auto session = weak.lock()) session->Drop();
      }
    });
    thread_.join();
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  int port() const { return port_; }
  int accepted() const { return accepted_.load(); }

  void CloseAll(websocket::close_reason reason) {
    asio::post(io_, [this, reason] {
      for (const auto& weak : sessions_) {
        if (const auto session = weak.lock()) session->Close(reason);
      }
    });
  }

 private:
  void Accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      const auto session = std::make_shared<EchoSession>(std::move(socket), accepted_);
      // Sessions end on their own and leave expired entries behind; clearing them at each new
      // connection keeps the list from growing.
      std::erase_if(sessions_, [](const auto& weak) { return weak.expired(); });
      sessions_.push_back(session);
      session->Start();
      // Each accept serves one connection, so it is renewed here. On an error, such as the
      // acceptor being closed, it is not, which lets run() finish.
      Accept();
    });
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::vector<std::weak_ptr<EchoSession>> sessions_;  // network thread only
  std::thread thread_;
};

WebSocketEchoServer::WebSocketEchoServer() : impl_(std::make_unique<Impl>()) {}

WebSocketEchoServer::~WebSocketEchoServer() = default;

int WebSocketEchoServer::port() const {
  return impl_->port();
}

std::string WebSocketEchoServer::Url(std::string_view path) const {
  return "ws://127.0.0.1:" + std::to_string(port()) + std::string(path);
}

int WebSocketEchoServer::accepted() const {
  return impl_->accepted();
}

void WebSocketEchoServer::CloseAll(int code, std::string reason) {
  // close_reason copies the text into its own storage, so the posted handler does not depend on
  // the reason parameter outliving this call.
  impl_->CloseAll(websocket::close_reason(static_cast<websocket::close_code>(code),
                                          beast::string_view(reason)));
}

}  // namespace testing_support
