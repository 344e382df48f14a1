#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Component;

// Owns the frames of running routines and resumes them at the phase their wait names.
// Routines are indexed by id and by owner, so stopping a component's routines costs only its
// own; a parent awaiting a child is stopped together with it.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Takes the routine and runs it up to its first wait.
  RoutineHandle Start(const Component& owner, Routine routine);
  // Same, as the child the running routine awaits: stopping that parent stops the child, and
  // the child's exception is thrown at the parent's co_await.
  RoutineHandle StartChild(const Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component& owner);
  // Marks the owner's routines stopped; their frames go at the next Sweep (the destroy phase
  // sweeps once for everything it stopped).
  void StopOwned(const Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  int RunningCount() const;
  // Frees the frames of stopped routines unless a routine is on the stack.
  void Sweep();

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
    std::uint64_t parent = 0;  // the routine awaiting this one
    std::uint64_t child = 0;   // the routine this one awaits
    bool stopped = false;
    bool running = false;
  };
  RoutineHandle Add(const Component& owner, Routine routine, std::uint64_t parent);
  void Resume(Entry& entry);
  void Finish(Entry& entry);
  void MarkStopped(Entry& entry);
  Entry* Find(std::uint64_t id);
  const Entry* Find(std::uint64_t id) const;

  std::vector<std::unique_ptr<Entry>> entries_;  // start order
  std::unordered_map<std::uint64_t, Entry*> byId_;
  std::unordered_map<const Component*, std::vector<Entry*>> byOwner_;
  std::uint64_t nextId_ = 0;
  std::uint64_t currentEntry_ = 0;
  const Component* currentOwner_ = nullptr;
  int resumeDepth_ = 0;
  int walking_ = 0;
  int stoppedCount_ = 0;  // stopped entries not yet swept
};

}  // namespace engine
