/*
 * Turns each kind of tween into a driver that reads and writes the value, then registers it with
 * the engine's TweenManager. Every starter goes through Start, which wraps the driver in a
 * TweenState and returns a handle made from its id. The manager calls Capture once, when the tween
 * first runs after its delay or is completed early, and Apply with eased progress from then on.
 * Transform tweens also register the transform as target, so destroying it ends them.
 */
#include "engine/tween/Tweens.h"

#include <utility>

#include "engine/core/CheckedSeconds.h"
#include "engine/core/Engine.h"
#include "engine/core/math/MathUtil.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

class FloatDriver final : public TweenDriver {
 public:
  FloatDriver(std::function<float()> getter, std::function<void(float)> setter, float end)
      : getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}
  void Capture() override { from_ = getter_(); }
  // Unclamped because back and elastic eases overshoot: from 0 to 10, a progress of 1.1 writes 11.
  void Apply(float progress) override { setter_(LerpUnclamped(from_, end_, progress)); }

 private:
  std::function<float()> getter_;
  std::function<void(float)> setter_;
  float from_ = 0.0F;
  float end_ = 0.0F;
};

class ValueDriver final : public TweenDriver {
 public:
  ValueDriver(float from, float to, std::function<void(float)> onUpdate)
      : from_(from), to_(to), onUpdate_(std::move(onUpdate)) {}
  // Both ends are given up front, so there is nothing to read at the start.
  void Capture() override {}
  void Apply(float progress) override {
    // Calling an empty function would throw and end the tween before its on-complete, so a missing
    // callback is skipped and the tween still runs its time.
    if (onUpdate_) onUpdate_(LerpUnclamped(from_, to_, progress));
  }

 private:
  float from_ = 0.0F;
  float to_ = 0.0F;
  std::function<void(float)> onUpdate_;
};

// Scale, local position or local Euler angles of a transform.
class TransformDriver final : public TweenDriver {
 public:
  enum class Channel { kScale, kPosition, kEuler };
  TransformDriver(Transform& transform, Channel channel, Vector3 end, RotateMode mode)
      : transform_(transform), channel_(channel), end_(end), mode_(mode) {}

  void Capture() override {
    Transform* t = transform_.Get();
    if (t == nullptr) return;
    switch (channel_) {
      case Channel::kScale:
        from_ = t->localScale();
        break;
      case Channel::kPosition:
        from_ = t->localPosition();
        break;
      case Channel::kEuler:
        from_ = t->localEulerAngles();
        break;
    }
    delta_ = end_ - from_;
    // The short way is taken per axis. From 350 to 10 the plain difference is -340, but DeltaAngle
    // gives 20, so the angle runs up to 370, the same rotation as 10. kFull keeps the -340.
    if (channel_ == Channel::kEuler && mode_ == RotateMode::kShortest) {
      delta_ = {DeltaAngle(from_.x, end_.x), DeltaAngle(from_.y, end_.y),
                DeltaAngle(from_.z, end_.z)};
    }
  }

  void Apply(float progress) override {
    Transform* t = transform_.Get();
    if (t == nullptr) return;
    const Vector3 value = from_ + delta_ * progress;
    switch (channel_) {
      case Channel::kScale:
        t->SetLocalScale(value);
        break;
      case Channel::kPosition:
        t->SetLocalPosition(value);
        break;
      case Channel::kEuler:
        t->SetLocalEulerAngles(value);
        break;
    }
  }

 private:
  Ref<Transform> transform_;
  Channel channel_ = Channel::kScale;
  Vector3 end_;
  RotateMode mode_ = RotateMode::kShortest;
  Vector3 from_;
  Vector3 delta_;
};

}  // namespace

Tween Tweens::Start(TweenOwner owner, std::unique_ptr<TweenDriver> driver, float seconds,
                    Object* target) {
  auto state = std::make_unique<TweenState>();
  state->driver = std::move(driver);
  seconds = CheckedSeconds(seconds, "Tween duration");
  // Zero or less is stored as 0, which the manager finishes on the first step after any delay,
  // unless the tween loops for ever.
  state->duration = seconds > 0.0F ? seconds : 0.0F;
  // The manager owns the state from here. The handle gets just the id, so one kept after the tween
  // has ended finds nothing instead of a freed state.
  return Tween(Engine::Current().Module<TweenManager>().Add(std::move(state), owner.get(), target));
}

Tween Tweens::To(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter,
                 float end, float seconds) {
  // A getter and setter name no object, so only the owner's destruction ends this tween, unless a
  // target is set later, as Fade does.
  return Start(owner, std::make_unique<FloatDriver>(std::move(getter), std::move(setter), end),
               seconds, nullptr);
}

Tween Tweens::Scale(TweenOwner owner, Transform& transform, Vector3 end, float seconds) {
  return Start(owner,
               std::make_unique<TransformDriver>(transform, TransformDriver::Channel::kScale, end,
                                                 RotateMode::kShortest),
               seconds, &transform);
}

Tween Tweens::MoveLocal(TweenOwner owner, Transform& transform, Vector3 end, float seconds) {
  return Start(owner,
               std::make_unique<TransformDriver>(transform, TransformDriver::Channel::kPosition,
                                                 end, RotateMode::kShortest),
               seconds, &transform);
}

Tween Tweens::RotateLocal(TweenOwner owner, Transform& transform, Vector3 endEuler, float seconds,
                          RotateMode mode) {
  return Start(owner,
               std::make_unique<TransformDriver>(transform, TransformDriver::Channel::kEuler,
                                                 endEuler, mode),
               seconds, &transform);
}

Tween Tweens::Value(TweenOwner owner, float from, float to, float seconds,
                    std::function<void(float)> onUpdate) {
  return Start(owner, std::make_unique<ValueDriver>(from, to, std::move(onUpdate)), seconds,
               nullptr);
}

int Tweens::Kill(const Object& object, bool complete) {
  TweenManager* manager = Engine::Current().FindModule<TweenManager>();
  // Without a manager no tween can exist, so there is nothing to stop.
  return manager != nullptr ? manager->KillTarget(object, complete) : 0;
}

bool Tweens::IsTweening(const Object& object) {
  TweenManager* manager = Engine::Current().FindModule<TweenManager>();
  return manager != nullptr && manager->IsTweening(object);
}

}  // namespace engine
