/*
 * Threads append callbacks to one mutex-guarded queue, and Drain runs them in posting order. The
 * owner's thread id sits beside the queue but is atomic, so the thread check takes no lock.
 */
#include "engine/core/MainThread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Guarded.h"

namespace engine {
namespace {

struct Queue {
  std::mutex mutex;  // guards items
  std::deque<std::function<void()>> items;
  std::atomic<std::thread::id> owner{std::this_thread::get_id()};
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
  Queue& q = TheQueue();
  const std::lock_guard lock(q.mutex);
  q.items.push_back(std::move(fn));
}

int MainThread::Drain() {
  Queue& q = TheQueue();
  // Swapping the queue out lets callbacks run without the lock, so one may call Post; what it
  // posts waits for the next Drain.
  std::deque<std::function<void()>> batch;
  {
    const std::lock_guard lock(q.mutex);
    batch.swap(q.items);
  }
  for (auto& fn : batch)
    Guarded(std::string_view(), fn);
  return static_cast<int>(batch.size());
}

void MainThread::Clear() {
  Queue& q = TheQueue();
  // Declared before the lock, so the callbacks are destroyed after it is released.
  std::deque<std::function<void()>> dropped;
  const std::lock_guard lock(q.mutex);
  dropped.swap(q.items);
}

void MainThread::BindToCurrentThread() {
  TheQueue().owner = std::this_thread::get_id();
}

bool MainThread::IsMainThread() {
  return TheQueue().owner.load() == std::this_thread::get_id();
}

int MainThread::Pending() {
  Queue& q = TheQueue();
  const std::lock_guard lock(q.mutex);
  return static_cast<int>(q.items.size());
}

}  // namespace engine
