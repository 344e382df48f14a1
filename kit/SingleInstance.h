#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"

namespace kit {

// Base of scene-wide single instances: `T::instance()` reaches the latest created T until it
// is destroyed. A derived class that overrides OnCreate or OnDestroy calls these first; one
// that does not still gets found through the scene on first use.
template <class T>
class SingleInstance : public engine::Component {
 public:
  // The instance, or null when none is alive.
  static T* instance() {
    if (T* current = Slot().Get()) return current;
    if (!engine::Engine::HasCurrent()) return nullptr;
    T* found = engine::FindObjectOfType<T>();
    Slot().Reset(found);
    return found;
  }

 protected:
  void OnCreate() override { Slot().Reset(static_cast<T*>(this)); }
  void OnDestroy() override {
    if (Slot().Get() == static_cast<T*>(this)) Slot().Reset();
  }

 private:
  static engine::Ref<T>& Slot() {
    static engine::Ref<T> slot;
    return slot;
  }
};

}  // namespace kit
