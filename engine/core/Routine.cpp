/*
 * Builds the wait conditions that a routine can co_await and records them in its promise. The
 * factory functions fill in a kind and its condition; await_suspend then stamps the state with the
 * current frame and phase and stores it. Awaiting a child routine instead starts the child at once
 * and suspends the parent only if the child is still running.
 */
#include "engine/core/Routine.h"

#include "engine/core/CheckedSeconds.h"
#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

RoutineWaitState Stamped(RoutineWaitState s) {
  s.frame = static_cast<std::uint64_t>(Time::frameCount());
  // Without a current engine the phase is recorded as idle.
  s.phase = Engine::HasCurrent() ? static_cast<int>(Engine::Current().phase())
                                 : static_cast<int>(FramePhase::kIdle);
  return s;
}

RoutineWaitState Wait(RoutineWait kind) {
  RoutineWaitState s;
  s.kind = kind;
  return s;
}

}  // namespace

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  RoutineWaitState s = Stamped(std::move(state));
  // Timed waits count from the moment the wait begins.
  if (s.kind == RoutineWait::kSeconds) s.until += Time::timeAsDouble();
  if (s.kind == RoutineWait::kRealSeconds) s.until += Time::unscaledTimeAsDouble();
  h.promise().wait = std::move(s);
}

bool Routine::promise_type::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> h) {
  RoutineScheduler* scheduler = RoutineScheduler::current();
  // Takes the child out of the awaiter, so it has one owner from here on.
  Routine owned(std::exchange(child, {}));
  parent = h;
  // Returning false resumes the parent immediately; in this case the child is not started.
  if (scheduler == nullptr || scheduler->currentOwner() == nullptr) return false;
  const RoutineHandle handle = scheduler->StartChild(*scheduler->currentOwner(), std::move(owned));
  if (!scheduler->IsRunning(handle)) return false;  // finished without waiting
  RoutineWaitState s;
  s.kind = RoutineWait::kRoutine;
  // Keeps the id only, not the child itself, which was handed to the scheduler.
  s.child = handle.id;
  h.promise().wait = Stamped(std::move(s));
  return true;
}

detail::WaitAwaiter NextFrame() {
  return {Wait(RoutineWait::kNextFrame)};
}
detail::WaitAwaiter EndOfFrame() {
  return {Wait(RoutineWait::kEndOfFrame)};
}

detail::WaitAwaiter Seconds(float seconds) {
  RoutineWaitState s = Wait(RoutineWait::kSeconds);
  s.until = CheckedSeconds(seconds, "Seconds");
  return {std::move(s)};
}

detail::WaitAwaiter RealSeconds(float seconds) {
  RoutineWaitState s = Wait(RoutineWait::kRealSeconds);
  s.until = CheckedSeconds(seconds, "RealSeconds");
  return {std::move(s)};
}

detail::WaitAwaiter Until(std::function<bool()> predicate) {
  RoutineWaitState s = Wait(RoutineWait::kUntil);
  s.predicate = std::move(predicate);
  return {std::move(s)};
}

detail::WaitAwaiter Await(std::shared_ptr<const AsyncOperation> operation) {
  RoutineWaitState s = Wait(RoutineWait::kAsync);
  // Shares ownership, so the operation stays alive while the wait state holds it.
  s.async = std::move(operation);
  return {std::move(s)};
}

detail::WaitAwaiter Await(const AsyncOperation& operation) {
  RoutineWaitState s = Wait(RoutineWait::kAsync);
  // Only the address is kept, so the caller must keep the operation alive until the wait ends.
  s.asyncRaw = &operation;
  return {std::move(s)};
}

}  // namespace engine
