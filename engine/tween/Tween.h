#pragma once

#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenState.h"

namespace engine {

class Object;

// A handle to a tween of the current engine. Settings chain; all calls are ignored once the
// tween has completed or been killed, so a handle may be kept around safely.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::uint64_t id) : id_(id) {}

  // The easing curve (out-quad unless set).
  Tween& Ease(engine::Ease ease);
  // Runs `count` loops (-1 for ever; 0 counts as 1).
  Tween& Loops(int count, LoopType type = LoopType::kRestart);
  // Waits `seconds` before the start value is read and the tween runs.
  Tween& Delay(float seconds);
  // Called every frame the tween moves, after the value is written.
  Tween& OnUpdate(std::function<void()> callback);
  // Called once when the last loop ends (never for endless loops or killed tweens).
  Tween& OnComplete(std::function<void()> callback);
  // Real time instead of scaled time, so it runs while the game is paused.
  Tween& Unscaled(bool unscaled = true);
  // Ties the tween to an object besides its owner: it stops when the object is destroyed and
  // Tweens::Kill(object) finds it.
  Tween& SetTarget(Object& target);

  bool IsActive() const;
  // Stops the tween; with `complete` it first jumps to the end and calls on-complete.
  void Kill(bool complete = false);

  std::uint64_t id() const { return id_; }

 private:
  TweenState* State() const;

  std::uint64_t id_ = 0;
};

}  // namespace engine
