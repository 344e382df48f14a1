/*
 * Keeps delayed callbacks in an unsorted list that one worker thread searches for the earliest
 * deadline. After and Stop change the list under the mutex and then wake the worker, which looks
 * at everything afresh after each wake-up.
 */
#include "services/TimerThread.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/Log.h"

namespace services {

TimerThread::TimerThread() : thread_([this] { Run(); }) {}

TimerThread::~TimerThread() {
  Stop();
}

void TimerThread::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    items_.clear();
  }
  wake_.notify_all();
  // A callback may call Stop on the worker itself, which cannot join itself; Run then ends once
  // that callback returns.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TimerThread::After(double seconds, std::function<void()> fn) {
  const auto due = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(std::max(0.0, seconds)));
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    items_.push_back(Item{due, std::move(fn)});
  }
  wake_.notify_all();
}

void TimerThread::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (items_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const auto next = std::ranges::min_element(items_, {}, &Item::due);
    // A copy: the wait reads its deadline again after new items may have moved the list.
    const std::chrono::steady_clock::time_point due = next->due;
    if (due > std::chrono::steady_clock::now()) {
      wake_.wait_until(lock, due);
      continue;
    }
    // Taken out of the list before unlocking, because the callback may call After or Stop, which
    // need the mutex and change the list.
    std::function<void()> fn = std::move(next->fn);
    items_.erase(next);
    lock.unlock();
    try {
      fn();
    } catch (const std::exception& error) {
      engine::Log::Exception(error);
    }
    lock.lock();
  }
}

}  // namespace services
