/*
 * Turns save requests into whole-file replacements on one background thread. Enqueue adds or
 * overwrites a job under the mutex, Run takes jobs from the front and writes them unlocked, and
 * the counts in pending_ tell WaitFor and Flush when to wake.
 */
#include "game/data/SaveWriter.h"

#include <exception>
#include <utility>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace game {

SaveWriter& SaveWriter::Shared() {
  static SaveWriter writer;
  return writer;
}

SaveWriter::~SaveWriter() {
  Shutdown();
}

void SaveWriter::Enqueue(const std::string& path, Content content) {
  const std::lock_guard lock(mutex_);
  for (Job& queued : queue_) {
    if (queued.path == path) {
      queued.content = std::move(content);
      return;
    }
  }
  queue_.push_back({path, std::move(content)});
  // Counts a write until it has finished, so a path can reach 2: one job running and one queued
  // behind it.
  ++pending_[path];
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

void SaveWriter::WaitFor(const std::string& path) {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return !pending_.contains(path); });
}

void SaveWriter::Flush() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return pending_.empty(); });
}

void SaveWriter::Shutdown() {
  std::thread finishing;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    // Moved out so that the join happens without the mutex, which Run needs in order to finish.
    finishing = std::move(thread_);
  }
  wake_.notify_one();
  if (finishing.joinable()) finishing.join();
  const std::lock_guard lock(mutex_);
  stopping_ = false;
}

void SaveWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    // The wait ends on an empty queue only when a stop was asked; jobs still queued are written
    // first.
    if (queue_.empty()) return;
    const Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    Write(job);
    lock.lock();
    if (--pending_[job.path] == 0) pending_.erase(job.path);
    finished_.notify_all();
  }
}

void SaveWriter::Write(const Job& job) {
  try {
    engine::AtomicFile::Replace(job.path, job.content());
  } catch (const std::exception& error) {
    engine::Log::Error("Failed to write " + job.path + "\n" + error.what());
  }
}

}  // namespace game
