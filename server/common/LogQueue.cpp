#include "server/common/LogQueue.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <utility>

#include <fmt/format.h>

namespace server {

LogQueue::LogQueue(int fd, std::size_t capacity)
    : fd_(fd), capacity_(capacity == 0 ? 1 : capacity), writer_([this] { Drain(); }) {}

LogQueue::~LogQueue() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
    // An output nobody reads must not keep the process from ending: what is still queued
    // after a short grace is given up.
    if (!idle_.wait_for(lock, kShutdownGrace, [&] { return finished_; })) abandon_ = true;
  }
  writer_.join();
}

std::string LogQueue::Timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

void LogQueue::Write(std::string_view text) {
  // Formatted before the lock: the lock only covers the push.
  std::string line = Timestamp();
  line.push_back(' ');
  line.append(text.substr(0, kMaxLineBytes));
  line.push_back('\n');
  {
    const std::lock_guard lock(mutex_);
    if (lines_.size() >= capacity_) {
      ++dropped_;
      ++droppedUnreported_;
      return;
    }
    lines_.push_back(std::move(line));
    ++queued_;
  }
  wake_.notify_one();
}

void LogQueue::Flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = queued_;
  idle_.wait(lock, [&] { return written_ >= target; });
}

std::uint64_t LogQueue::dropped() const {
  const std::lock_guard lock(mutex_);
  return dropped_;
}

void LogQueue::Drain() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !lines_.empty() || droppedUnreported_ > 0; });
    if (lines_.empty() && droppedUnreported_ == 0 && stopping_) {
      finished_ = true;
      idle_.notify_all();
      return;
    }
    std::deque<std::string> batch;
    batch.swap(lines_);
    const std::uint64_t lost = std::exchange(droppedUnreported_, 0);
    lock.unlock();
    for (const std::string& line : batch) {
      if (abandon_) return;
      WriteOut(line);
    }
    // Said once writing has caught up, so the gap shows right where it happened.
    if (lost > 0) {
      WriteOut(fmt::format("{} log: dropped {} lines (the output was not read fast enough)\n",
                           Timestamp(), lost));
    }
    lock.lock();
    written_ += batch.size();
    idle_.notify_all();
  }
}

void LogQueue::WriteOut(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    // Waits in slices so a shutdown can give up on a stuck reader; a line fits in the pipe
    // space that POLLOUT promises, so the write itself does not block for long.
    pollfd out{fd_, POLLOUT, 0};
    const int ready = ::poll(&out, 1, 100);
    if (abandon_) return;
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    // Output gone (EPIPE with SIGPIPE ignored) or failing: the line is lost, serving goes on.
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace server
