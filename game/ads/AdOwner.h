#pragma once

#include <memory>

namespace game {

// A weak reference to an ad wrapper for the network's callbacks. The wrappers are plain,
// run-wide objects (not scene objects), so they carry a lifetime token instead of an engine
// handle; copying is safe on any thread, reading the target only on the main thread.
template <class T>
class AdOwner {
 public:
  AdOwner(T& target, const std::shared_ptr<const bool>& token) : target_(&target), token_(token) {}

  T* Get() const { return token_.expired() ? nullptr : target_; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }

 private:
  T* target_;  // not owned
  std::weak_ptr<const bool> token_;
};

}  // namespace game
