#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"

namespace kit {

// Base of scene-wide single instances: `T::instance()` reaches the latest created T until it
// is destroyed. A derived class that overrides OnCreate or OnDestroy calls these first; one
// that does not still gets found through the scene on first use. A search that finds none is
// not repeated until a component could have become findable (Engine::findableVersion), so a
// scene without a T does not scan every component on every call.
template <class T>
class SingleInstance : public engine::Component {
 public:
  // The instance, or null when none is alive.
  static T* instance() {
    if (T* current = Slot().Get()) return current;
    if (!engine::Engine::HasCurrent()) return nullptr;
    const std::uint64_t version = engine::Engine::findableVersion();
    if (MissedAt() == version) return nullptr;
    T* found = engine::FindObjectOfType<T>();
    Slot().Reset(found);
    MissedAt() = found == nullptr ? version : kNever;
    return found;
  }

 protected:
  void OnCreate() override { Slot().Reset(static_cast<T*>(this)); }
  void OnDestroy() override {
    if (Slot().Get() == static_cast<T*>(this)) Slot().Reset();
  }

 private:
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};

  static engine::Ref<T>& Slot() {
    static engine::Ref<T> slot;
    return slot;
  }
  // The findable version at which the last search found no T.
  static std::uint64_t& MissedAt() {
    static std::uint64_t version = kNever;
    return version;
  }
};

}  // namespace kit
