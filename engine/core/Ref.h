#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"

namespace engine {

[[noreturn]] void ThrowMissingReference(const std::type_info& type);

// A weak, generation-checked reference to a game object or component. It turns false once the
// target is destroyed; dereferencing it then throws MissingReferenceError.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}              // NOLINT(google-explicit-constructor): a null reference
  Ref(T* target) { Reset(target); }   // NOLINT(google-explicit-constructor)
  Ref(T& target) { Reset(&target); }  // NOLINT(google-explicit-constructor)
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {  // NOLINT(google-explicit-constructor)
    Reset(other.Get());
  }

  // The target, or nullptr when it is missing or destroyed.
  T* Get() const { return Object::IsAlive(slot_, generation_) ? ptr_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    slot_ = target != nullptr ? static_cast<const Object*>(target)->handleSlot() : 0;
    generation_ = target != nullptr ? static_cast<const Object*>(target)->handleGeneration() : 0;
  }

  // A reference of another type to the same target, null when it is not of that type.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  // Same target (both missing counts as equal).
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  T* Checked() const {
    T* p = Get();
    if (p == nullptr) ThrowMissingReference(typeid(T));
    return p;
  }

  T* ptr_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
