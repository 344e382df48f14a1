#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

// Something with messages waiting to be written, woken by a SendFlusher.
class Flushable {
 public:
  virtual ~Flushable() = default;
  // On the flusher's thread, once its window has passed: starts the write of what waits.
  virtual void Flush() = 0;
};

// The send window of one worker thread. A connection that has something to send waits here
// for the window (a millisecond or two) instead of writing at once, so the states its
// roommates send meanwhile leave in the same write: most of a relayed message's cost is the
// write and the wake-up of the reader, not the message. One timer for the whole worker, armed
// only while some connection waits. Schedule from any thread.
class SendFlusher {
 public:
  using Clock = std::chrono::steady_clock;

  SendFlusher(boost::asio::io_context& worker, Clock::duration window);
  SendFlusher(const SendFlusher&) = delete;
  SendFlusher& operator=(const SendFlusher&) = delete;

  // `target` is flushed when the current window ends (or a new one, started now, if none is
  // open). Each call flushes once: a caller schedules only when it has no write under way.
  void Schedule(std::shared_ptr<Flushable> target);

  Clock::duration window() const { return window_; }
  // Windows that have ended and the flushes they ran, since start: their ratio is how many
  // connections share a window's wake-up.
  std::uint64_t windows() const;
  std::uint64_t flushes() const;

 private:
  void Arm();   // on the worker's thread
  void Fire();  // on the worker's thread

  boost::asio::io_context& worker_;
  Clock::duration window_;
  boost::asio::steady_timer timer_;  // touched on the worker's thread only
  mutable std::mutex mutex_;         // guards the fields below
  bool armed_ = false;               // a window is open: the timer runs or is about to
  std::vector<std::shared_ptr<Flushable>> waiting_;
  std::vector<std::shared_ptr<Flushable>> firing_;  // the worker's: swapped with waiting_
  std::uint64_t windows_ = 0;
  std::uint64_t flushes_ = 0;
};

}  // namespace server
