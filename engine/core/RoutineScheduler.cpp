/*
 * Drives coroutines from their first run to the destruction of their frames. Add registers an
 * entry and runs it to its first wait, the two walks resume entries whose wait has come due, and
 * Finish hands the outcome to an awaiting parent. Stopping only marks entries; Sweep removes them
 * and destroys their frames once no resume or walk is in progress. Resumptions can nest, so Resume
 * saves and restores the current scheduler, owner and entry.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Guarded.h"

namespace engine {
namespace {

// Set while Resume runs a body; the former value is put back afterwards.
RoutineScheduler* g_current = nullptr;

// A wait begun in frame 7 fails this test throughout frame 7 and passes from frame 8.
bool WaitedSinceEarlierFrame(const RoutineWaitState& w, std::int64_t frame) {
  return static_cast<std::int64_t>(w.frame) < frame;
}

}  // namespace

RoutineScheduler* RoutineScheduler::current() {
  return g_current;
}

RoutineScheduler::~RoutineScheduler() {
  // A coroutine handle does not own its frame, so routines still suspended must be destroyed by
  // hand.
  for (auto& e : entries_) {
    if (e->handle) e->handle.destroy();
  }
}

RoutineHandle RoutineScheduler::Start(const Component& owner, Routine routine) {
  return Add(owner, std::move(routine), 0);
}

RoutineHandle RoutineScheduler::StartChild(const Component& owner, Routine routine) {
  return Add(owner, std::move(routine), currentEntry_);
}

RoutineHandle RoutineScheduler::Add(const Component& owner, Routine routine, std::uint64_t parent) {
  if (!routine.valid()) return {};
  owner.everRoutines_ = true;
  auto entry = std::make_unique<Entry>();
  // Ids start at 1, which leaves 0 free to mean no routine.
  entry->id = ++nextId_;
  entry->owner = &owner;
  entry->handle = routine.Release();
  entry->parent = parent;
  Entry& ref = *entry;
  // Linked before the first run, so that stopping the parent during that run reaches the child
  // too.
  if (Entry* p = Find(parent)) p->child = ref.id;
  entries_.push_back(std::move(entry));
  byId_.emplace(ref.id, &ref);
  byOwner_[&owner].push_back(&ref);
  // Copied out first: Resume ends with a Sweep that may free the entry behind `ref`.
  const RoutineHandle handle{ref.id};
  Resume(ref);
  return handle;
}

// Sets flags only. The walk ends at an entry already stopped, so each one is counted once in
// stoppedCount_, which Sweep and RunningCount rely on.
void RoutineScheduler::MarkStopped(Entry& entry) {
  // A parent takes the child it awaits with it, down the whole chain.
  for (Entry* e = &entry; e != nullptr && !e->stopped; e = Find(e->child)) {
    e->stopped = true;
    ++stoppedCount_;
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (Entry* e = Find(handle.id)) MarkStopped(*e);
  Sweep();
}

void RoutineScheduler::StopOwned(const Component& owner) {
  const auto it = byOwner_.find(&owner);
  if (it == byOwner_.end()) return;
  for (Entry* e : it->second)
    MarkStopped(*e);
}

void RoutineScheduler::StopAll(const Component& owner) {
  StopOwned(owner);
  Sweep();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  const Entry* e = Find(handle.id);
  return e != nullptr && !e->stopped;
}

int RoutineScheduler::RunningCount() const {
  // Stopped entries stay in entries_ until swept: 5 entries with 2 marked give 3 running.
  return static_cast<int>(entries_.size()) - stoppedCount_;
}

void RoutineScheduler::Resume(Entry& entry) {
  if (entry.stopped || !entry.handle || entry.handle.done()) return;
  RoutineScheduler* const previousScheduler = g_current;
  const Component* const previousOwner = currentOwner_;
  const std::uint64_t previousEntry = currentEntry_;
  g_current = this;
  currentOwner_ = entry.owner;
  currentEntry_ = entry.id;
  entry.running = true;
  ++resumeDepth_;
  // Cleared before resuming, because the body writes its next wait during resume() and clearing
  // later would erase it.
  entry.handle.promise().wait = {};
  // The body's own exceptions end up in the promise; this guards the resumption machinery.
  Guarded([&entry] { return entry.owner->name(); }, [&entry] { entry.handle.resume(); });
  --resumeDepth_;
  entry.running = false;
  g_current = previousScheduler;
  currentOwner_ = previousOwner;
  currentEntry_ = previousEntry;
  // Runs after the caller's context is restored, as it may resume the parent in turn.
  if (entry.handle.done()) Finish(entry);
  Sweep();
}

void RoutineScheduler::Finish(Entry& entry) {
  // A routine that stopped itself while running is already counted.
  if (!entry.stopped) {
    entry.stopped = true;
    ++stoppedCount_;
  }
  Entry* parent = Find(entry.parent);
  // A stopped parent will not reach its co_await again, so the child's exception is reported as
  // uncaught instead.
  if (parent != nullptr && parent->stopped) parent = nullptr;
  if (const std::exception_ptr error = std::exchange(entry.handle.promise().error, nullptr)) {
    if (parent != nullptr) {
      // Thrown again at the parent's co_await, where it can be caught.
      parent->handle.promise().childError = error;
    } else {
      ReportUncaught(entry.owner->name(), error);
    }
  }
  if (parent == nullptr) return;
  parent->child = 0;
  // A parent awaiting this routine goes on at once, in the same phase. One still running has
  // not suspended yet (the child ended without waiting) and continues by itself.
  const RoutineWaitState& w = parent->handle.promise().wait;
  if (!parent->running && w.kind == RoutineWait::kRoutine && w.child == entry.id) {
    // This may sweep the finished entry, so `entry` must not be used afterwards.
    Resume(*parent);
  }
}

void RoutineScheduler::Sweep() {
  // Frames are freed only when no routine is on the stack: a routine may stop itself.
  if (resumeDepth_ > 0 || walking_ > 0 || stoppedCount_ == 0) return;
  // Handles are collected now and destroyed after erase_if, since a destructor that calls Stop
  // would re-enter Sweep while entries_ is being rearranged.
  std::vector<Routine::Handle> dead;
  std::erase_if(entries_, [&](const std::unique_ptr<Entry>& e) {
    if (!e->stopped || e->running) return false;
    dead.push_back(e->handle);
    byId_.erase(e->id);
    const auto owned = byOwner_.find(e->owner);
    if (owned != byOwner_.end()) {
      std::erase(owned->second, e.get());
      // Dropping the empty list leaves no key behind for a component that may soon be gone.
      if (owned->second.empty()) byOwner_.erase(owned);
    }
    --stoppedCount_;
    return true;
  });
  // Destroying a frame runs its locals' destructors, which may stop other routines.
  for (Routine::Handle h : dead) {
    if (h) h.destroy();
  }
}

RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) {
  if (id == 0) return nullptr;
  const auto it = byId_.find(id);
  return it != byId_.end() ? it->second : nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
  if (id == 0) return nullptr;
  const auto it = byId_.find(id);
  return it != byId_.end() ? it->second : nullptr;
}

void RoutineScheduler::ResumeUpdateWaits(std::int64_t frame, double time, double unscaledTime) {
  // Index loop: routines started while resuming are appended and wait for a later frame.
  ++walking_;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // The reference survives growth of entries_, because the vector holds pointers to the entries.
    Entry& e = *entries_[i];
    if (e.stopped || !e.handle || e.handle.done()) continue;
    const RoutineWaitState& w = e.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::kNone:
      case RoutineWait::kNextFrame:
        ready = WaitedSinceEarlierFrame(w, frame);
        break;
      case RoutineWait::kSeconds:
        // The frame test makes even Seconds(0) wait for the next frame.
        ready = WaitedSinceEarlierFrame(w, frame) && time >= w.until;
        break;
      case RoutineWait::kRealSeconds:
        ready = WaitedSinceEarlierFrame(w, frame) && unscaledTime >= w.until;
        break;
      case RoutineWait::kUntil:
        if (WaitedSinceEarlierFrame(w, frame) && w.predicate) {
          const bool ok = Guarded([&e] { return e.owner->name(); }, [&] { ready = w.predicate(); });
          // A predicate for which Guarded reports failure ends its routine; the frame is freed by
          // the Sweep after the walk.
          if (!ok) MarkStopped(e);
        }
        break;
      case RoutineWait::kAsync: {
        const AsyncOperation* op = w.async ? w.async.get() : w.asyncRaw;
        // There is no frame test here, so an operation that is already done can resume the routine
        // in the frame it began waiting. A null operation counts as done.
        ready = op == nullptr || op->IsDone();
        break;
      }
      case RoutineWait::kRoutine:
        // Finish normally resumes the parent directly. This covers a child ended through Stop,
        // which bypasses Finish and would otherwise leave the parent waiting.
        ready = !IsRunning(RoutineHandle{w.child});
        break;
      case RoutineWait::kEndOfFrame:
        break;
    }
    // Resume checks the stopped flag again, so a predicate that stops its own routine does not get
    // it run.
    if (ready) Resume(*entries_[i]);
  }
  --walking_;
  Sweep();
}

void RoutineScheduler::ResumeEndOfFrameWaits(std::int64_t frame) {
  ++walking_;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.stopped || !e.handle || e.handle.done()) continue;
    const RoutineWaitState& w = e.handle.promise().wait;
    if (w.kind != RoutineWait::kEndOfFrame) continue;
    // A wait begun during this very phase belongs to the next frame's end.
    const bool sameFrameEarlierPhase = static_cast<std::int64_t>(w.frame) == frame &&
                                       w.phase < static_cast<int>(FramePhase::kRender);
    // A wait begun before kRender in frame 5 ends with frame 5; one begun in kRender or later is
    // held until frame 6.
    if (WaitedSinceEarlierFrame(w, frame) || sameFrameEarlierPhase) Resume(e);
  }
  --walking_;
  Sweep();
}

}  // namespace engine
