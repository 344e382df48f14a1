#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/AsyncOperation.h"

namespace engine {

class Component;

namespace detail {
struct WaitAwaiter;
template <class T>
struct IsSharedAsync : std::false_type {};
template <class T>
struct IsSharedAsync<std::shared_ptr<T>> : std::is_base_of<AsyncOperation, T> {};
}  // namespace detail

// Async operations, by reference or by shared pointer, can be awaited directly.
template <class T>
concept IsAsyncOperation = std::is_base_of_v<AsyncOperation, T> || detail::IsSharedAsync<T>::value;

// What a suspended routine is waiting for.
enum class RoutineWait {
  kNone,         // ready to run now
  kNextFrame,    // update phase of the next frame
  kEndOfFrame,   // end of this frame (after rendering)
  kSeconds,      // scaled time reached
  kRealSeconds,  // unscaled time reached
  kUntil,        // predicate true (checked each update phase)
  kAsync,        // async operation done
  kRoutine,      // a child routine finished
};

struct RoutineWaitState {
  RoutineWait kind = RoutineWait::kNone;
  double until = 0.0;                           // seconds, for the timed waits
  std::function<bool()> predicate;              // for kUntil
  std::shared_ptr<const AsyncOperation> async;  // kept alive while awaited
  const AsyncOperation* asyncRaw = nullptr;     // for operations owned elsewhere
  std::uint64_t child = 0;                      // routine id, for kRoutine
  std::uint64_t frame = 0;                      // frame in which the wait began
  int phase = 0;                                // phase in which the wait began
};

// A coroutine that advances across frames. Write it as a function returning Routine that uses
// `co_await NextFrame()`, `co_await Seconds(1.5F)` and so on, and start it with
// Component::StartRoutine. It runs synchronously up to its first wait.
class Routine {
 public:
  struct promise_type {
    RoutineWaitState wait;
    std::exception_ptr error;
    std::exception_ptr childError;  // thrown by the awaited child, rethrown at the co_await

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    template <class Awaitable>
    requires(!IsAsyncOperation<std::remove_cvref_t<Awaitable>>) decltype(auto)
        await_transform(Awaitable&& a) {
      return std::forward<Awaitable>(a);
    }
    // `co_await operation` (a reference or a shared pointer) waits until it is done.
    template <class Op>
    requires IsAsyncOperation<std::remove_cvref_t<Op>>
    auto await_transform(Op&& op);
    // Awaiting another routine starts it on the same owner and waits for it to finish; an
    // exception that ends the child is thrown here, in the parent.
    struct ChildAwaiter {
      std::coroutine_handle<promise_type> child;  // owned until handed to the scheduler
      std::coroutine_handle<promise_type> parent;
      bool await_ready() const noexcept { return false; }
      bool await_suspend(std::coroutine_handle<promise_type> h);
      void await_resume() {
        if (parent && parent.promise().childError) {
          std::rethrow_exception(std::exchange(parent.promise().childError, nullptr));
        }
      }
    };
    ChildAwaiter await_transform(Routine child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Hands the coroutine frame over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Identifies a started routine so it can be stopped.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
// Sets the wait of the routine being suspended; the awaitables below share it.
struct WaitAwaiter {
  RoutineWaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resume in the update phase of the next frame.
detail::WaitAwaiter NextFrame();
// Resume at the end of this frame, after rendering.
detail::WaitAwaiter EndOfFrame();
// Resume once `seconds` of scaled game time have passed (frozen at time scale 0).
detail::WaitAwaiter Seconds(float seconds);
// Resume once `seconds` of unscaled time have passed.
detail::WaitAwaiter RealSeconds(float seconds);
// Resume in the first update phase where `predicate` is true.
detail::WaitAwaiter Until(std::function<bool()> predicate);
// Resume once the operation is done. The shared form keeps the operation alive.
detail::WaitAwaiter Await(std::shared_ptr<const AsyncOperation> operation);
detail::WaitAwaiter Await(const AsyncOperation& operation);

inline Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine child) {
  return ChildAwaiter{child.Release(), {}};
}

template <class Op>
requires IsAsyncOperation<std::remove_cvref_t<Op>>
auto Routine::promise_type::await_transform(Op&& op) {
  if constexpr (std::is_base_of_v<AsyncOperation, std::remove_cvref_t<Op>>) {
    return Await(static_cast<const AsyncOperation&>(op));
  } else {
    return Await(std::shared_ptr<const AsyncOperation>(op));
  }
}

}  // namespace engine
