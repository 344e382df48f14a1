#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/ComponentList.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
struct Collision;

// Base of every behaviour attached to a game object. The engine calls the lifecycle hooks in
// the order written in docs/architecture.md; all are optional.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const;
  Transform& transform() const;
  const std::string& name() const;

  // Enabled components get OnEnable/Update/...; disabling calls OnDisable.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Delayed calls by name, in scaled seconds; they end with the component.
  void Invoke(std::string name, std::function<void()> fn, float delaySeconds);
  void InvokeRepeating(std::string name, std::function<void()> fn, float delaySeconds,
                       float repeatSeconds);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view name) const;

  // Routines end with the component and when its object is deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Collision callback, called by the physics after the step that made the contact.
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The application is quitting: called once on every live component (created and not
  // destroyed, enabled or not) before the engine tears anything down, so a component can say
  // goodbye to a peer while its connections and the other objects still exist.
  virtual void OnApplicationQuit() {}

 private:
  using Hook = void (Component::*)();
  static constexpr std::uint8_t Bit(ComponentList::Id list) {
    return static_cast<std::uint8_t>(1U << list);
  }
  static constexpr std::uint8_t kEveryList = (1U << ComponentList::kCount) - 1U;

  // True when T keeps Component's own hook. `&T::Update` names the Update that lookup finds
  // from T, of type `void (X::*)()` where X is the class declaring it: Component unless T or a
  // base between declares its own. An override that is private or protected in its class makes
  // the expression inaccessible here, which fails the test too, as does anything but a plain
  // inherited hook: a class is left out of a walk only when it cannot override the hook. (The
  // one blind spot: a class re-exporting Component's with `using Component::Update;` over a
  // base's override. Comparing the pointers' values would not do: for virtual functions the
  // result is unspecified.)
  template <class T>
  static constexpr bool KeepsFixedUpdate() {
    return requires {
      requires std::is_same_v<decltype(&T::FixedUpdate), Hook>;
    };
  }
  template <class T>
  static constexpr bool KeepsUpdate() {
    return requires {
      requires std::is_same_v<decltype(&T::Update), Hook>;
    };
  }
  template <class T>
  static constexpr bool KeepsLateUpdate() {
    return requires {
      requires std::is_same_v<decltype(&T::LateUpdate), Hook>;
    };
  }
  // The engine lists a component of class T joins: every component's, and the list of each
  // per-frame hook T overrides.
  template <class T>
  static constexpr std::uint8_t ListsOf() {
    static_assert(std::is_base_of_v<Component, T>);
    std::uint8_t lists = Bit(ComponentList::kAll);
    if (!KeepsFixedUpdate<T>()) lists |= Bit(ComponentList::kFixedUpdate);
    if (!KeepsUpdate<T>()) lists |= Bit(ComponentList::kUpdate);
    if (!KeepsLateUpdate<T>()) lists |= Bit(ComponentList::kLateUpdate);
    return lists;
  }
  bool InList(ComponentList::Id list) const { return (lists_ & Bit(list)) != 0; }

  friend class Engine;
  friend class GameObject;
  friend class InvokeScheduler;
  friend class RoutineScheduler;

  GameObject* owner_ = nullptr;  // set before any hook runs; the object outlives its components
  bool enabled_ = true;
  bool created_ = false;        // OnCreate has run
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not since
  bool started_ = false;
  bool startQueued_ = false;
  bool awaitingBuild_ = false;  // creation step waits for the build to end
  bool destroying_ = false;     // marked for destruction at the end of the frame
  // listIndex_[ComponentList::kAll] is into the engine's list of this phase's additions.
  bool inAddedList_ = false;
  // Set by the schedulers: a destroy skips the lookups for components that never had any.
  mutable bool everInvoked_ = false;
  mutable bool everRoutines_ = false;
  // Bits (by ComponentList::Id) of the engine lists it belongs in, and its position in each,
  // for O(1) removal.
  std::uint8_t lists_ = kEveryList;
  std::array<std::size_t, ComponentList::kCount> listIndex_{};
};

}  // namespace engine
