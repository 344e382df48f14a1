#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/tween/TweenState.h"

namespace engine {

class Object;

// The engine module that runs every tween after the frame's updates, routines and delayed
// calls. Tweens whose owner or target is destroyed are dropped without completing. A call
// that throws (anything at all) is logged with the owner's name and the others go on.
class TweenManager final : public EngineModule {
 public:
  // Takes a new tween and returns its id. `owner` may be null (a tween of nobody).
  std::uint64_t Add(std::unique_ptr<TweenState> tween, Object* owner, Object* target);
  // The live tween with this id, or nullptr.
  TweenState* Find(std::uint64_t id) const;
  // Makes `target` the object the tween dies with and Kill(target) finds.
  void SetTarget(TweenState& tween, Object& target);
  // Stops one tween; with `complete` it jumps to its end value and calls on-complete first.
  void Kill(std::uint64_t id, bool complete);
  // Stops every tween `object` owns or targets (a game object's include its components');
  // returns how many.
  int KillTarget(const Object& object, bool complete);
  // True while some live tween belongs to `object` (as KillTarget counts them).
  bool IsTweening(const Object& object) const;
  int activeCount() const;

  void OnUpdate() override;
  void OnObjectDestroyed(Object& object) override;
  void OnShutdown() override;

 private:
  void Advance(TweenState& tween);
  void Finish(TweenState& tween, bool complete);
  void MarkDead(TweenState& tween);
  void Index(const Object* key, TweenState& tween);
  void Unindex(const Object* key, const TweenState& tween);
  void Sweep();

  std::vector<std::unique_ptr<TweenState>> tweens_;      // creation order
  std::unordered_map<std::uint64_t, TweenState*> byId_;  // live and dead until swept
  // The tweens each owner or target holds, so a destroy costs what it kills, not every tween.
  std::unordered_map<const Object*, std::vector<TweenState*>> byObject_;
  int updating_ = 0;  // >0 while tweens are being walked
  bool anyDead_ = false;
};

}  // namespace engine
