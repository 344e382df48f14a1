#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Component;

// Owns the frames of running routines and resumes them at the phase their wait names.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Takes the routine and runs it up to its first wait.
  RoutineHandle Start(const Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  int RunningCount() const;

  // Update phase: next-frame, timed, condition, async and child waits.
  void ResumeUpdateWaits(std::int64_t frame, double time, double unscaledTime);
  // End of the frame: end-of-frame waits.
  void ResumeEndOfFrameWaits(std::int64_t frame);

  // The scheduler and owner of the routine currently running (for child routines).
  static RoutineScheduler* current();
  const Component* currentOwner() const { return currentOwner_; }

 private:
  struct Entry {
    std::uint64_t id = 0;
    const Component* owner = nullptr;  // identity only; entries are stopped before it dies
    Routine::Handle handle;
    bool stopped = false;
    bool running = false;
  };
  void Resume(Entry& entry);
  void Sweep();
  Entry* Find(std::uint64_t id);
  const Entry* Find(std::uint64_t id) const;

  std::vector<std::unique_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 0;
  const Component* currentOwner_ = nullptr;
  int resumeDepth_ = 0;
  int walking_ = 0;
};

}  // namespace engine
