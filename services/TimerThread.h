#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace services {

// Runs callbacks after a delay on one background thread, the way a phone SDK answers from a
// thread of its own. Pending calls are dropped when the timer is destroyed.
class TimerThread {
 public:
  TimerThread();
  ~TimerThread();
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;
  TimerThread(TimerThread&&) = delete;
  TimerThread& operator=(TimerThread&&) = delete;

  void After(double seconds, std::function<void()> fn);
  // Drops what is pending and joins the thread; later calls are dropped too.
  void Stop();

 private:
  struct Item {
    std::chrono::steady_clock::time_point due;
    std::function<void()> fn;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Item> items_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace services
