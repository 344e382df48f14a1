/*
 * Implements the tween handle, which holds only an id. Every call looks the state up afresh
 * through the current engine's manager, so a handle whose tween is gone finds null and does
 * nothing. Setters return the handle for chaining either way.
 */
#include "engine/tween/Tween.h"

#include <utility>

#include "engine/core/CheckedSeconds.h"
#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"

namespace engine {

TweenState* Tween::State() const {
  if (id_ == 0 || !Engine::HasCurrent()) return nullptr;
  TweenManager* manager = Engine::Current().FindModule<TweenManager>();
  return manager != nullptr ? manager->Find(id_) : nullptr;
}

// Inside the class, `Ease` names this method, so the enum has to be written engine::Ease.
Tween& Tween::Ease(engine::Ease ease) {
  if (TweenState* s = State()) s->ease = ease;
  return *this;
}

Tween& Tween::Loops(int count, LoopType type) {
  if (TweenState* s = State()) {
    // Any negative count is stored as -1, so -5 also means endless.
    s->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    s->loopType = type;
  }
  return *this;
}

Tween& Tween::Delay(float seconds) {
  TweenState* s = State();
  // Once the tween has started the delay is fixed. Before that, a new call replaces the delay and
  // restarts the wait in full.
  if (s != nullptr && !s->started) {
    seconds = CheckedSeconds(seconds, "Tween delay");
    s->delay = seconds > 0.0F ? seconds : 0.0F;
    s->delayLeft = s->delay;
  }
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (TweenState* s = State()) s->onUpdate = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (TweenState* s = State()) s->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::Unscaled(bool unscaled) {
  if (TweenState* s = State()) s->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetTarget(Object& target) {
  if (TweenState* s = State()) Engine::Current().Module<TweenManager>().SetTarget(*s, target);
  return *this;
}

bool Tween::IsActive() const {
  return State() != nullptr;
}

void Tween::Kill(bool complete) {
  // A live state also proves that an engine and its manager exist, which the next line relies on.
  if (State() == nullptr) return;
  Engine::Current().Module<TweenManager>().Kill(id_, complete);
}

}  // namespace engine
