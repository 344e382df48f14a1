#pragma once

#include <functional>
#include <utility>

#include "engine/core/Ref.h"

namespace engine {

// The hand-over point from background threads to the main thread. Posted callbacks run in
// order at the start of the next frame (first phase of Engine::Step).
class MainThread {
 public:
  // Queues `fn` for the main thread. Safe from any thread.
  static void Post(std::function<void()> fn);
  // Same, but `fn` is skipped when `owner` has been destroyed by the time it would run. The
  // reference is only copied here (safe from any thread); make it on the main thread.
  template <class T>
  static void Post(const Ref<T>& owner, std::function<void()> fn) {
    Post([owner, fn = std::move(fn)] {
      if (owner) fn();
    });
  }
  // Runs every queued callback (the engine calls this once per frame). Exceptions are logged.
  static int Drain();
  // Drops queued callbacks without running them (engine shutdown, tests).
  static void Clear();
  // Marks the calling thread as the main thread.
  static void BindToCurrentThread();
  static bool IsMainThread();
  static int Pending();
};

}  // namespace engine
