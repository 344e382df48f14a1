#pragma once

namespace engine {

class Object;

// Who a tween belongs to. A tween dies, without completing, when its owner is destroyed, and
// the owner is checked before every call the tween makes, so its callbacks may capture the
// owner's `this`. Pass the component that starts the tween (`*this`), or `TweenOwner::None()`
// for one that belongs to no object; its callbacks must then touch nothing that can be freed.
class TweenOwner {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): `Tweens::To(*this, ...)` reads best.
  TweenOwner(Object& owner) : owner_(&owner) {}
  static TweenOwner None() { return {}; }

  Object* get() const { return owner_; }

 private:
  TweenOwner() = default;

  Object* owner_ = nullptr;
};

}  // namespace engine
