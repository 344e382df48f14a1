#pragma once

#include <concepts>
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenOwner.h"
#include "engine/tween/TweenState.h"

namespace engine {

// How a rotation tween turns towards its end angles.
enum class RotateMode {
  kShortest,  // each angle the short way round; ends exactly on the end rotation
  kFull,      // the raw angle difference, so 0 to 360 is a whole turn
};

// Anything with an `alpha()` property returning float& (a canvas group).
template <class T>
concept HasAlpha = std::derived_from<T, Object> && requires(T& t) {
  { t.alpha() } -> std::same_as<float&>;
};

// Starts tweens on the current engine. Each runs from the value it finds when it starts (after
// any delay) to the end value, out-quad eased unless told otherwise. Every tween has an owner,
// the first argument: the component that starts it (`*this`) or TweenOwner::None(). It dies
// with its owner, and with its target (the transform or group it moves) where it has one.
class Tweens {
 public:
  // A float reached through a getter and a setter.
  static Tween To(TweenOwner owner, std::function<float()> getter,
                  std::function<void(float)> setter, float end, float seconds);
  // An alpha property (a canvas group's), which is the tween's target.
  template <class T>
  requires HasAlpha<T>
  static Tween Fade(TweenOwner owner, T& target, float end, float seconds) {
    const Ref<T> ref(target);
    Tween tween = To(
        owner, [ref] { return ref ? ref->alpha() : 0.0F; },
        [ref](float value) {
          if (T* t = ref.Get()) t->alpha() = value;
        },
        end, seconds);
    return tween.SetTarget(target);
  }
  static Tween Scale(TweenOwner owner, Transform& transform, Vector3 end, float seconds);
  static Tween MoveLocal(TweenOwner owner, Transform& transform, Vector3 end, float seconds);
  // Local rotation given as Euler angles in degrees.
  static Tween RotateLocal(TweenOwner owner, Transform& transform, Vector3 endEuler, float seconds,
                           RotateMode mode = RotateMode::kShortest);
  // A free value handed to `onUpdate` every frame.
  static Tween Value(TweenOwner owner, float from, float to, float seconds,
                     std::function<void(float)> onUpdate);

  // Stops every tween the object owns or targets (a game object's include its components');
  // returns how many. With `complete` each jumps to its end and calls its on-complete.
  static int Kill(const Object& object, bool complete = false);
  static bool IsTweening(const Object& object);

 private:
  static Tween Start(TweenOwner owner, std::unique_ptr<TweenDriver> driver, float seconds,
                     Object* target);
};

}  // namespace engine
