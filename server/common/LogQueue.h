#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace server {

// The servers' log: Write only queues the line (with its timestamp) and returns, so a worker
// never waits on a slow or stuck reader of the output. One thread writes the lines out; when
// the queue is full a line is dropped and counted, and the count is logged once writing
// catches up. Any thread.
class LogQueue {
 public:
  static constexpr std::size_t kDefaultCapacity = 8192;  // lines
  // Longer texts are cut: a line stays below the pipe's atomic write size.
  static constexpr std::size_t kMaxLineBytes = 3072;
  static constexpr std::chrono::milliseconds kShutdownGrace{2000};

  // Writes to `fd` (not owned; stdout by default). Timestamps are UTC, to the millisecond.
  explicit LogQueue(int fd = 1, std::size_t capacity = kDefaultCapacity);
  // Writes out what is queued, then ends the writer thread.
  ~LogQueue();
  LogQueue(const LogQueue&) = delete;
  LogQueue& operator=(const LogQueue&) = delete;

  // Queues "2024-05-01T12:00:00.123Z text"; drops it (counted) when the queue is full.
  void Write(std::string_view text);
  // Waits until every line queued so far has been written or dropped by a failing output.
  // For shutdown and tests; not for workers.
  void Flush();
  // Lines dropped because the queue was full, since the start.
  std::uint64_t dropped() const;

  // "2024-05-01T12:00:00.123Z": the stamp Write puts in front of a line.
  static std::string Timestamp();

 private:
  void Drain();
  void WriteOut(const std::string& text);

  const int fd_;
  const std::size_t capacity_;
  mutable std::mutex mutex_;  // guards the fields below
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::string> lines_;
  std::uint64_t dropped_ = 0;
  std::uint64_t droppedUnreported_ = 0;
  std::uint64_t queued_ = 0;   // lines ever queued
  std::uint64_t written_ = 0;  // of those, lines taken out and written
  bool stopping_ = false;
  bool finished_ = false;             // the writer has written everything and ends
  std::atomic<bool> abandon_{false};  // shutdown gave up on the output
  std::thread writer_;                // last: starts once the fields above exist
};

}  // namespace server
