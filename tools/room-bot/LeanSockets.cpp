// Under -fsanitize=thread GCC warns at each memory fence in Asio's handler calls, which
// ThreadSanitizer does not model.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "tools/room-bot/LeanSockets.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tools {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

struct LeanSockets::Pool {
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  std::vector<std::thread> threads;
  std::atomic<std::size_t> next{0};
};

struct LeanSockets::Socket::Impl : std::enable_shared_from_this<Impl> {
  Impl(asio::io_context& io, std::string address)
      : url(std::move(address)), ws(asio::make_strand(io)) {}

  void ReadMore() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        self->Ended();
        return;
      }
      const auto data = self->buffer.cdata();
      const auto* bytes = static_cast<const std::uint8_t*>(data.data());
      std::vector<std::uint8_t> message(bytes, bytes + data.size());
      self->buffer.clear();
      if (self->receive) self->receive(std::move(message));
      self->ReadMore();
    });
  }

  void WriteNext() {
    std::shared_ptr<const std::vector<std::uint8_t>> next;
    {
      const std::lock_guard lock(mutex);
      if (queue.empty()) {
        writing = false;
        return;
      }
      next = queue.front();
    }
    ws.async_write(asio::buffer(*next),
                   [self = shared_from_this(), next](beast::error_code ec, std::size_t) {
                     {
                       const std::lock_guard lock(self->mutex);
                       self->queue.pop_front();
                       if (ec) {
                         self->queue.clear();
                         self->writing = false;
                         return;
                       }
                     }
                     self->WriteNext();
                   });
  }

  void Ended() {
    {
      const std::lock_guard lock(mutex);
      open = false;
      ended = true;
    }
    endedChanged.notify_all();
  }

  std::string url;
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  std::function<void(std::vector<std::uint8_t>)> receive;  // set before reading starts

  std::mutex mutex;  // guards the fields below
  std::condition_variable endedChanged;
  std::deque<std::shared_ptr<const std::vector<std::uint8_t>>> queue;  // the front is written
  bool writing = false;
  bool open = false;
  bool ended = false;
};

LeanSockets::LeanSockets(int threads) : pool_(std::make_unique<Pool>()) {
  for (int i = 0; i < std::max(1, threads); ++i) {
    pool_->contexts.push_back(std::make_unique<asio::io_context>(1));
    pool_->guards.emplace_back(pool_->contexts.back()->get_executor());
  }
  for (const std::unique_ptr<asio::io_context>& context : pool_->contexts)
    pool_->threads.emplace_back([&io = *context] { io.run(); });
}

LeanSockets::~LeanSockets() {
  pool_->guards.clear();
  for (const std::unique_ptr<asio::io_context>& context : pool_->contexts)
    context->stop();
  for (std::thread& thread : pool_->threads)
    thread.join();
}

std::unique_ptr<LeanSockets::Socket> LeanSockets::Make(const std::string& url) {
  asio::io_context& io = *pool_->contexts[pool_->next.fetch_add(1) % pool_->contexts.size()];
  return std::unique_ptr<Socket>(new Socket(std::make_shared<Socket::Impl>(io, url)));
}

LeanSockets::Socket::Socket(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

LeanSockets::Socket::~Socket() {
  // Whatever still runs on the pool holds the implementation; the socket just stops.
  asio::post(impl_->ws.get_executor(), [impl = impl_] {
    beast::error_code ignored;
    beast::get_lowest_layer(impl->ws).socket().close(ignored);
  });
}

bool LeanSockets::Socket::Connect() {
  // ws://HOST:PORT/PATH?QUERY
  const std::string& url = impl_->url;
  const std::size_t hostStart = url.find("://");
  if (hostStart == std::string::npos) return false;
  const std::size_t pathStart = url.find('/', hostStart + 3);
  const std::string hostPort = url.substr(hostStart + 3, pathStart - hostStart - 3);
  const std::string target = pathStart == std::string::npos ? "/" : url.substr(pathStart);
  const std::size_t colon = hostPort.rfind(':');
  const std::string host = hostPort.substr(0, colon);
  const std::string port = colon == std::string::npos ? "80" : hostPort.substr(colon + 1);
  try {
    // Blocking steps on this thread: nothing else touches the stream until it is open.
    asio::io_context resolving;
    tcp::resolver resolver(resolving);
    beast::get_lowest_layer(impl_->ws).connect(resolver.resolve(host, port));
    beast::get_lowest_layer(impl_->ws).socket().set_option(tcp::no_delay(true));
    impl_->ws.handshake(hostPort, target);
    impl_->ws.binary(true);
  } catch (const std::exception&) {
    return false;
  }
  impl_->receive = onMessage;
  {
    const std::lock_guard lock(impl_->mutex);
    impl_->open = true;
  }
  asio::post(impl_->ws.get_executor(), [impl = impl_] { impl->ReadMore(); });
  return true;
}

bool LeanSockets::Socket::Send(const std::vector<std::uint8_t>& bytes) {
  const std::lock_guard lock(impl_->mutex);
  if (!impl_->open) return false;
  impl_->queue.push_back(std::make_shared<const std::vector<std::uint8_t>>(bytes));
  if (!impl_->writing) {
    impl_->writing = true;
    asio::post(impl_->ws.get_executor(), [impl = impl_] { impl->WriteNext(); });
  }
  return true;
}

void LeanSockets::Socket::Close() {
  {
    const std::lock_guard lock(impl_->mutex);
    if (impl_->ended || !impl_->open) return;
    impl_->open = false;
  }
  asio::post(impl_->ws.get_executor(), [impl = impl_] {
    impl->ws.async_close(websocket::close_code::normal, [impl](beast::error_code) {});
  });
  std::unique_lock lock(impl_->mutex);
  impl_->endedChanged.wait_for(lock, std::chrono::seconds(3), [&] { return impl_->ended; });
}

}  // namespace tools
