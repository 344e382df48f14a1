#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/tween/TweenState.h"

namespace engine {

class Object;

// The engine module that runs every tween after the frame's updates, routines and delayed
// calls. Tweens whose target is destroyed are dropped without completing.
class TweenManager final : public EngineModule {
 public:
  // Takes a new tween and returns its id.
  std::uint64_t Add(std::unique_ptr<TweenState> tween);
  // The live tween with this id, or nullptr.
  TweenState* Find(std::uint64_t id) const;
  // Stops one tween; with `complete` it jumps to its end value and calls on-complete first.
  void Kill(std::uint64_t id, bool complete);
  // Stops every tween of `target` (and of a game object's components); returns how many.
  int KillTarget(const Object& target, bool complete);
  // True while some live tween belongs to `target` (as KillTarget counts them).
  bool IsTweening(const Object& target) const;
  int activeCount() const;

  void OnUpdate() override;
  void OnObjectDestroyed(Object& object) override;
  void OnShutdown() override;

 private:
  void Advance(TweenState& tween);
  void Finish(TweenState& tween, bool complete);
  void Sweep();

  std::vector<std::unique_ptr<TweenState>> tweens_;  // creation order
  int updating_ = 0;                                 // >0 while tweens are being walked
};

}  // namespace engine
