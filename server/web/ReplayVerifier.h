#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

// Bounds on one verification run of the game.
struct VerifyLimits {
  std::chrono::milliseconds wall{120'000};          // real time before the run is killed
  int cpuSeconds = 120;                             // processor time (RLIMIT_CPU)
  std::size_t memoryBytes = std::size_t{2} << 30U;  // resident memory, watched in /proc
};

// How one run of `corvantel --headless --replay F --verify-event ID` went.
struct VerifyOutcome {
  enum class Status {
    kFinished,     // exit 0 with the "event result:" line
    kNoResult,     // the replay ended before the event finished (exit 1)
    kRefused,      // the game refused the replay (exit 2); `reason` says why
    kTimedOut,     // over the wall-time bound, killed
    kCpuLimit,     // over the processor-time bound
    kMemoryLimit,  // over the memory bound, killed
    kFailed,       // could not start, crashed, or the service is shutting down
  };
  Status status = Status::kFailed;
  std::string line;    // the "event result: ..." line (kFinished)
  std::string reason;  // the game's last error line, or what went wrong
  std::size_t peakRssBytes = 0;
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;  // the game's processor time, user and system
};

// Runs the game once on a replay: the bytes go to a file of a private temporary directory, the
// game starts from an argument vector (no shell) in a process group of its own, watched for
// its wall time and resident memory and limited in processor time; the whole group is killed
// at a bound or when `stop` turns true.
VerifyOutcome RunVerification(const std::string& binary, const std::string& replay,
                              const std::string& eventId, const VerifyLimits& limits,
                              const std::atomic<bool>* stop = nullptr);

// A bounded pool of verification workers: at most `workers` games at a time and `queue`
// more waiting; a submission beyond that is refused at once. Each job's `done` runs once, on a
// worker thread (kFailed for jobs still waiting at shutdown).
class VerifierPool {
 public:
  using Done = std::function<void(const VerifyOutcome&)>;

  VerifierPool(std::string binary, int workers, int queue, VerifyLimits limits);
  ~VerifierPool();
  VerifierPool(const VerifierPool&) = delete;
  VerifierPool& operator=(const VerifierPool&) = delete;

  // False when the queue is full (or the pool is stopping): `done` is not called then.
  bool Submit(std::string replay, std::string eventId, Done done);
  // Kills the running games, fails the waiting jobs and joins the workers. Idempotent.
  void Shutdown();

  const std::string& binary() const { return binary_; }

 private:
  struct Job {
    std::string replay;
    std::string eventId;
    Done done;
  };
  void Work();

  std::string binary_;
  std::size_t queueLimit_;
  std::size_t workerCount_;
  VerifyLimits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::size_t running_ = 0;  // jobs a worker has taken
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;
};

}  // namespace server
