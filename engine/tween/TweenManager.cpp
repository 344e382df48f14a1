#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

std::uint64_t g_nextId = 0;  // shared by all engines so a stale handle never finds a new tween

// Frame times are summed in floats; this slack lets a one-second tween end on frame 60 at 60 Hz
// instead of frame 61.
constexpr float kEndSlack = 1e-5F;

bool IsOdd(long long n) {
  return (n % 2) != 0;
}

// Eased progress at the very end of the last loop: a yoyo with an even count ends at the start.
float FinalProgress(const TweenState& t) {
  const bool backwards = t.loopType == LoopType::kYoyo && IsOdd(t.loops - 1);
  return EaseValue(t.ease, backwards ? 0.0F : 1.0F);
}

// False once the owner or the target has been destroyed.
bool OwnersAlive(const TweenState& t) {
  return (!t.hasOwner || t.owner) && (!t.hasTarget || t.target);
}

// Runs one of the tween's calls under the engine's exception policy, and only while its owner
// lives, so a callback capturing the owner's `this` never meets a freed owner. False when the
// call did not run or threw.
template <class F>
bool Call(const TweenState& t, F&& fn) {
  if (!OwnersAlive(t)) return false;
  return Guarded(t.ownerName, std::forward<F>(fn));
}

// Runs the on-update callback out of its slot, so one that sets a new callback through its
// handle does not free the closure it is running in; the new one is kept.
void RunOnUpdate(TweenState& t) {
  if (!t.onUpdate) return;
  std::function<void()> running = std::move(t.onUpdate);
  t.onUpdate = nullptr;
  Call(t, running);
  if (!t.onUpdate) t.onUpdate = std::move(running);
}

std::string OwnerName(const Object* owner) {
  if (const auto* c = dynamic_cast<const Component*>(owner)) return "tween of " + c->name();
  if (const auto* g = dynamic_cast<const GameObject*>(owner)) return "tween of " + g->name;
  return "tween";
}

}  // namespace

std::uint64_t TweenManager::Add(std::unique_ptr<TweenState> tween, Object* owner, Object* target) {
  TweenState& t = *tween;
  t.id = ++g_nextId;
  t.createdFrame = Time::frameCount();
  t.ownerName = OwnerName(owner);
  if (owner != nullptr) {
    t.owner.Reset(owner);
    t.hasOwner = true;
    t.ownerKey = owner;
    Index(owner, t);
  }
  if (target != nullptr) SetTarget(t, *target);
  byId_[t.id] = &t;
  tweens_.push_back(std::move(tween));
  return t.id;
}

TweenState* TweenManager::Find(std::uint64_t id) const {
  const auto it = byId_.find(id);
  return it != byId_.end() && !it->second->dead ? it->second : nullptr;
}

void TweenManager::SetTarget(TweenState& t, Object& target) {
  if (t.targetKey != nullptr) Unindex(t.targetKey, t);
  t.target.Reset(&target);
  t.hasTarget = true;
  t.targetKey = &target;
  Index(&target, t);
}

void TweenManager::Index(const Object* key, TweenState& tween) {
  byObject_[key].push_back(&tween);
}

void TweenManager::Unindex(const Object* key, const TweenState& tween) {
  if (key == nullptr) return;
  const auto it = byObject_.find(key);
  if (it == byObject_.end()) return;
  std::erase(it->second, &tween);
  if (it->second.empty()) byObject_.erase(it);
}

bool TweenManager::IsTweening(const Object& object) const {
  const auto any = [this](const Object* key) {
    const auto it = byObject_.find(key);
    return it != byObject_.end() && std::any_of(it->second.begin(), it->second.end(),
                                                [](const TweenState* t) { return !t->dead; });
  };
  if (any(&object)) return true;
  if (const auto* go = dynamic_cast<const GameObject*>(&object)) {
    for (const auto& c : go->components()) {
      if (any(c.get())) return true;
    }
  }
  return false;
}

int TweenManager::activeCount() const {
  return static_cast<int>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->dead; }));
}

void TweenManager::Kill(std::uint64_t id, bool complete) {
  TweenState* t = Find(id);
  if (t == nullptr) return;
  ++updating_;
  Finish(*t, complete);
  --updating_;
}

int TweenManager::KillTarget(const Object& object, bool complete) {
  // Ids, not pointers: on-complete callbacks may start or kill tweens while we walk.
  std::vector<std::uint64_t> ids;
  const auto collect = [this, &ids](const Object* key) {
    const auto it = byObject_.find(key);
    if (it == byObject_.end()) return;
    for (const TweenState* t : it->second) {
      if (!t->dead) ids.push_back(t->id);
    }
  };
  collect(&object);
  if (const auto* go = dynamic_cast<const GameObject*>(&object)) {
    for (const auto& c : go->components())
      collect(c.get());
  }
  // Creation order, each once (a tween may be both owned and targeted by the object).
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ++updating_;
  for (const std::uint64_t id : ids) {
    if (TweenState* t = Find(id)) Finish(*t, complete);
  }
  --updating_;
  return static_cast<int>(ids.size());
}

void TweenManager::OnUpdate() {
  Sweep();
  ++updating_;
  // Tweens started by callbacks during this walk wait for the next frame.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Advance(*tweens_[i]);
  }
  --updating_;
  Sweep();
}

void TweenManager::OnObjectDestroyed(Object& object) {
  const auto it = byObject_.find(&object);
  if (it == byObject_.end()) return;
  for (TweenState* t : it->second)
    MarkDead(*t);
  byObject_.erase(it);
}

void TweenManager::OnShutdown() {
  byObject_.clear();
  byId_.clear();
  tweens_.clear();
  anyDead_ = false;
}

void TweenManager::MarkDead(TweenState& t) {
  t.dead = true;
  anyDead_ = true;
}

void TweenManager::Advance(TweenState& t) {
  if (t.dead) return;
  if (!OwnersAlive(t)) {
    MarkDead(t);
    return;
  }
  if (t.createdFrame == Time::frameCount()) return;
  float dt = t.unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (t.delayLeft > 0.0F) {
    t.delayLeft -= dt;
    if (t.delayLeft > 0.0F) return;
    dt = -t.delayLeft;  // the part of this frame after the delay ended
    t.delayLeft = 0.0F;
  }
  if (!t.started) {
    t.started = true;
    if (!Call(t, [&t] { t.driver->Capture(); })) {
      MarkDead(t);
      return;
    }
  }
  t.clock += dt;

  const bool endless = t.loops < 0;
  if (!endless &&
      (t.duration <= 0.0F || t.clock + kEndSlack >= t.duration * static_cast<float>(t.loops))) {
    if (!Call(t, [&t] { t.driver->Apply(FinalProgress(t)); })) {
      MarkDead(t);
      return;
    }
    RunOnUpdate(t);
    if (t.dead) return;  // killed by its own on-update
    MarkDead(t);
    const std::function<void()> done = std::move(t.onComplete);
    if (done) Call(t, done);
    return;
  }

  float progress = 1.0F;
  if (t.duration > 0.0F) {
    // Endless loops keep their clock short so float precision holds over long sessions.
    if (endless && t.clock >= 2.0F * t.duration) t.clock = std::fmod(t.clock, 2.0F * t.duration);
    const auto loop = static_cast<long long>(std::floor(t.clock / t.duration));
    progress = (t.clock - static_cast<float>(loop) * t.duration) / t.duration;
    if (t.loopType == LoopType::kYoyo && IsOdd(loop)) progress = 1.0F - progress;
  }
  if (!Call(t, [&t, progress] { t.driver->Apply(EaseValue(t.ease, progress)); })) {
    MarkDead(t);
    return;
  }
  RunOnUpdate(t);
}

void TweenManager::Finish(TweenState& t, bool complete) {
  if (t.dead) return;
  MarkDead(t);
  if (!complete) return;
  const bool written = Call(t, [&t] {
    if (!t.started) t.driver->Capture();
    t.started = true;
    t.driver->Apply(FinalProgress(t));
  });
  const std::function<void()> done = std::move(t.onComplete);
  if (written && done) Call(t, done);
}

void TweenManager::Sweep() {
  if (updating_ > 0 || !anyDead_) return;
  anyDead_ = false;
  std::erase_if(tweens_, [this](const std::unique_ptr<TweenState>& t) {
    if (!t->dead) return false;
    byId_.erase(t->id);
    Unindex(t->ownerKey, *t);
    Unindex(t->targetKey, *t);
    return true;
  });
}

}  // namespace engine
