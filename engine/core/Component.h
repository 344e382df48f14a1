#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

 private:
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
  bool inAddedList_ = false;    // listIndex_ is into the engine's list of this phase's additions
  // Set by the schedulers: a destroy skips the lookups for components that never had any.
  mutable bool everInvoked_ = false;
  mutable bool everRoutines_ = false;
  std::size_t listIndex_ = 0;  // position in the engine's component list, for O(1) removal
};

}  // namespace engine
