#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

RoutineScheduler* g_current = nullptr;

bool WaitedSinceEarlierFrame(const RoutineWaitState& w, std::int64_t frame) {
  return static_cast<std::int64_t>(w.frame) < frame;
}

}  // namespace

RoutineScheduler* RoutineScheduler::current() {
  return g_current;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_) {
    if (e->handle) e->handle.destroy();
  }
}

RoutineHandle RoutineScheduler::Start(const Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  auto entry = std::make_unique<Entry>();
  entry->id = ++nextId_;
  entry->owner = &owner;
  entry->handle = routine.Release();
  Entry& ref = *entry;
  entries_.push_back(std::move(entry));
  const RoutineHandle handle{ref.id};
  Resume(ref);
  return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (Entry* e = Find(handle.id)) e->stopped = true;
  Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& e : entries_) {
    if (e->owner == &owner) e->stopped = true;
  }
  Sweep();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  const Entry* e = Find(handle.id);
  return e != nullptr && !e->stopped;
}

int RoutineScheduler::RunningCount() const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stopped; }));
}

void RoutineScheduler::Resume(Entry& entry) {
  if (entry.stopped || !entry.handle || entry.handle.done()) return;
  RoutineScheduler* const previousScheduler = g_current;
  const Component* const previousOwner = currentOwner_;
  g_current = this;
  currentOwner_ = entry.owner;
  entry.running = true;
  ++resumeDepth_;
  entry.handle.promise().wait = {};
  entry.handle.resume();
  --resumeDepth_;
  entry.running = false;
  g_current = previousScheduler;
  currentOwner_ = previousOwner;
  if (entry.handle.done()) {
    if (const std::exception_ptr error = entry.handle.promise().error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& ex) {
        Engine::ReportException(ex);
      } catch (...) {
        Log::Error("Unknown exception in a routine");
      }
    }
    entry.stopped = true;
    // A parent awaiting this routine goes on at once, in the same phase.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry& parent = *entries_[i];
      const RoutineWaitState& w = parent.handle.promise().wait;
      if (!parent.stopped && !parent.running && parent.handle && !parent.handle.done() &&
          w.kind == RoutineWait::kRoutine && w.child == entry.id) {
        Resume(parent);
        break;
      }
    }
  }
  Sweep();
}

void RoutineScheduler::Sweep() {
  // Frames are freed only when no routine is on the stack: a routine may stop itself.
  if (resumeDepth_ > 0 || walking_ > 0) return;
  std::vector<Routine::Handle> dead;
  std::erase_if(entries_, [&](const std::unique_ptr<Entry>& e) {
    if (!e->stopped || e->running) return false;
    dead.push_back(e->handle);
    return true;
  });
  // Destroying a frame runs its locals' destructors, which may stop other routines.
  for (Routine::Handle h : dead) {
    if (h) h.destroy();
  }
}

RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) {
  for (auto& e : entries_) {
    if (e->id == id) return e.get();
  }
  return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
  for (const auto& e : entries_) {
    if (e->id == id) return e.get();
  }
  return nullptr;
}

void RoutineScheduler::ResumeUpdateWaits(std::int64_t frame, double time, double unscaledTime) {
  // Index loop: routines started while resuming are appended and wait for a later frame.
  ++walking_;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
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
        ready = WaitedSinceEarlierFrame(w, frame) && time >= w.until;
        break;
      case RoutineWait::kRealSeconds:
        ready = WaitedSinceEarlierFrame(w, frame) && unscaledTime >= w.until;
        break;
      case RoutineWait::kUntil:
        try {
          ready = WaitedSinceEarlierFrame(w, frame) && w.predicate && w.predicate();
        } catch (const std::exception& ex) {
          Engine::ReportException(ex);
          e.stopped = true;
        }
        break;
      case RoutineWait::kAsync: {
        const AsyncOperation* op = w.async ? w.async.get() : w.asyncRaw;
        ready = op == nullptr || op->IsDone();
        break;
      }
      case RoutineWait::kRoutine:
        ready = !IsRunning(RoutineHandle{w.child});
        break;
      case RoutineWait::kEndOfFrame:
        break;
    }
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
    if (WaitedSinceEarlierFrame(w, frame) || sameFrameEarlierPhase) Resume(e);
  }
  --walking_;
  Sweep();
}

}  // namespace engine
