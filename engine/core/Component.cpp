/*
 * Connects a component to the current engine: its delayed calls and routines are handed to the
 * engine's schedulers with the component as their owner, and enabling or disabling it is passed on
 * to the engine. Bad times are dealt with here, before they reach a scheduler.
 */
#include "engine/core/Component.h"

#include <cmath>

#include "engine/core/CheckedSeconds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/InvokeScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

GameObject& Component::gameObject() const {
  return *owner_;
}
Transform& Component::transform() const {
  return owner_->transform();
}
const std::string& Component::name() const {
  return owner_->name;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Engine& engine = Engine::Current();
  if (enabled) {
    // Before OnCreate has run only the flag changes; disabling, by contrast, is reported to the
    // engine whether or not the component was created.
    if (created_) engine.ActivateComponent(*this);
  } else {
    engine.DeactivateComponent(*this);
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ != nullptr && owner_->activeInHierarchy();
}

void Component::Invoke(std::string name, std::function<void()> fn, float delaySeconds) {
  // Must run before the name is moved into the scheduler call, as the warning text is built from
  // it.
  delaySeconds = CheckedSeconds(delaySeconds, "Invoke '" + name + "'");
  // The due time is absolute: a delay of 2 at time 10.5 is due at 12.5. The repeat of -1 sets a
  // single call apart from InvokeRepeating, which passes only positive values.
  Engine::Current().invokes().Add(*this, std::move(name), std::move(fn),
                                  Time::timeAsDouble() + delaySeconds, -1.0);
}

void Component::InvokeRepeating(std::string name, std::function<void()> fn, float delaySeconds,
                                float repeatSeconds) {
  // Written as a negated comparison so NaN, which compares false, is rejected too. A bad repeat
  // time schedules nothing, whereas a bad delay merely becomes 0.
  if (!(repeatSeconds > 0.00001F) || !std::isfinite(repeatSeconds)) {
    Log::Error("InvokeRepeating '" + name +
               "': the repeat time must be a finite number above 0.00001 seconds");
    return;
  }
  delaySeconds = CheckedSeconds(delaySeconds, "InvokeRepeating '" + name + "'");
  Engine::Current().invokes().Add(*this, std::move(name), std::move(fn),
                                  Time::timeAsDouble() + delaySeconds, repeatSeconds);
}

void Component::CancelInvoke() {
  Engine::Current().invokes().Cancel(*this);
}

void Component::CancelInvoke(std::string_view name) {
  Engine::Current().invokes().Cancel(*this, name);
}

bool Component::IsInvoking() const {
  return Engine::Current().invokes().IsInvoking(*this);
}

bool Component::IsInvoking(std::string_view name) const {
  return Engine::Current().invokes().IsInvoking(*this, name);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // Tests the object's activity, not the component's enabled flag, so a disabled component on an
  // active object can still start a routine. A refusal returns a default handle.
  if (owner_ == nullptr || !owner_->activeInHierarchy() || destroying_) {
    Log::Error("Routine not started: the game object '" + (owner_ ? owner_->name : "") +
               "' is inactive or being destroyed");
    return {};
  }
  return Engine::Current().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  Engine::Current().routines().Stop(handle);
}

void Component::StopAllRoutines() {
  Engine::Current().routines().StopAll(*this);
}

}  // namespace engine
