#pragma once

#include <functional>
#include <utility>

#include "engine/core/MainThread.h"
#include "game/ads/AdOwner.h"

namespace game {

// The ad network calls back on threads of its own. These run a callback on the main thread:
// at once when already there, else queued for the next frame; either way skipped once `owner`
// is gone.
class AdCallback {
 public:
  template <class T>
  static void OnMain(const AdOwner<T>& owner, std::function<void()> fn) {
    if (engine::MainThread::IsMainThread()) {
      if (owner) fn();
      return;
    }
    engine::MainThread::Post([owner, fn = std::move(fn)] {
      if (owner) fn();
    });
  }
  // For the static ad facade, which has no owner to outlive.
  static void OnMain(std::function<void()> fn) {
    if (engine::MainThread::IsMainThread()) {
      fn();
      return;
    }
    engine::MainThread::Post(std::move(fn));
  }
};

}  // namespace game
