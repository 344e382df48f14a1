#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace game {

// The one background thread that puts save files on the disk. Writes of one file land in
// call order; a write still waiting in the queue is superseded by a later write of the same
// file, since only the latest text may end up there. Failures are logged, never thrown.
class SaveWriter {
 public:
  // Produces the bytes of a file; runs on the writer thread.
  using Content = std::function<std::string()>;

  // The process-wide writer.
  static SaveWriter& Shared();

  SaveWriter() = default;
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Queues a whole-file replacement of `path`; starts the thread on first use.
  void Enqueue(const std::string& path, Content content);
  // Returns once no write of `path` is queued or running.
  void WaitFor(const std::string& path);
  // Returns once every queued write has finished.
  void Flush();
  // Finishes the queue and joins the thread; a later Enqueue starts it again.
  void Shutdown();

 private:
  struct Job {
    std::string path;
    Content content;
  };

  void Run();
  static void Write(const Job& job);

  std::mutex mutex_;                  // guards every field below
  std::condition_variable wake_;      // the thread: work queued or stop asked
  std::condition_variable finished_;  // waiters: a write has finished
  std::deque<Job> queue_;
  std::map<std::string, int> pending_;  // queued or running writes per path
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace game
