// Under -fsanitize=thread GCC warns at each memory fence in Asio's handler calls, which
// ThreadSanitizer does not model; the hand-over goes through Asio's scheduler mutex, which it
// does see.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "server/SendFlusher.h"

#include <boost/asio/post.hpp>

namespace server {

SendFlusher::SendFlusher(boost::asio::io_context& worker, Clock::duration window)
    : worker_(worker), window_(window), timer_(worker) {}

void SendFlusher::Schedule(std::shared_ptr<Flushable> target) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(target));
    if (armed_) return;
    armed_ = true;
  }
  // The timer is the worker's: it is armed there, once per window.
  boost::asio::post(worker_, [this] { Arm(); });
}

void SendFlusher::Arm() {
  timer_.expires_after(window_);
  timer_.async_wait([this](const boost::system::error_code& ec) {
    if (!ec) Fire();
  });
}

void SendFlusher::Fire() {
  {
    const std::lock_guard lock(mutex_);
    firing_.swap(waiting_);
    armed_ = false;
    ++windows_;
    flushes_ += firing_.size();
  }
  for (const std::shared_ptr<Flushable>& target : firing_)
    target->Flush();
  firing_.clear();
}

std::uint64_t SendFlusher::windows() const {
  const std::lock_guard lock(mutex_);
  return windows_;
}

std::uint64_t SendFlusher::flushes() const {
  const std::lock_guard lock(mutex_);
  return flushes_;
}

}  // namespace server
