#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Runs one of a tween's calls; a throw is logged and reported as false so the caller can drop
// a tween whose value can no longer be read or written.
template <class F>
bool SafeCall(F&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& ex) {
    Engine::ReportException(ex);
    return false;
  }
}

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

// False once the target or any linked owner has been destroyed.
bool OwnersAlive(const TweenState& t) {
  if (t.hasTarget && !t.target) return false;
  return std::all_of(t.links.begin(), t.links.end(),
                     [](const Ref<Object>& link) { return static_cast<bool>(link); });
}

bool BelongsTo(const TweenState& t, const Object& target) {
  const Object* own = t.target.Get();
  if (own == nullptr) return false;
  if (own == &target) return true;
  const auto* component = dynamic_cast<const Component*>(own);
  return component != nullptr && dynamic_cast<const GameObject*>(&target) != nullptr &&
         &component->gameObject() == &target;
}

}  // namespace

std::uint64_t TweenManager::Add(std::unique_ptr<TweenState> tween) {
  tween->id = ++g_nextId;
  tween->createdFrame = Time::frameCount();
  const std::uint64_t id = tween->id;
  tweens_.push_back(std::move(tween));
  return id;
}

TweenState* TweenManager::Find(std::uint64_t id) const {
  for (const auto& t : tweens_) {
    if (t->id == id) return t->dead ? nullptr : t.get();
  }
  return nullptr;
}

bool TweenManager::IsTweening(const Object& target) const {
  for (const auto& t : tweens_) {
    if (!t->dead && BelongsTo(*t, target)) return true;
  }
  return false;
}

int TweenManager::activeCount() const {
  int count = 0;
  for (const auto& t : tweens_) {
    if (!t->dead) ++count;
  }
  return count;
}

void TweenManager::Kill(std::uint64_t id, bool complete) {
  TweenState* t = Find(id);
  if (t == nullptr) return;
  ++updating_;
  Finish(*t, complete);
  --updating_;
  Sweep();
}

int TweenManager::KillTarget(const Object& target, bool complete) {
  // Ids, not pointers: on-complete callbacks may start new tweens while we walk.
  std::vector<std::uint64_t> ids;
  for (const auto& t : tweens_) {
    if (!t->dead && BelongsTo(*t, target)) ids.push_back(t->id);
  }
  ++updating_;
  for (const std::uint64_t id : ids) {
    if (TweenState* t = Find(id)) Finish(*t, complete);
  }
  --updating_;
  Sweep();
  return static_cast<int>(ids.size());
}

void TweenManager::OnUpdate() {
  ++updating_;
  // Tweens started by callbacks during this walk wait for the next frame.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TweenState* t = tweens_[i].get();
    Advance(*t);
  }
  --updating_;
  Sweep();
}

void TweenManager::OnObjectDestroyed(Object& object) {
  for (const auto& t : tweens_) {
    if (t->hasTarget && t->target.Get() == &object) t->dead = true;
    for (const Ref<Object>& link : t->links) {
      if (link.Get() == &object) t->dead = true;
    }
  }
  Sweep();
}

void TweenManager::OnShutdown() {
  tweens_.clear();
}

void TweenManager::Advance(TweenState& t) {
  if (t.dead) return;
  if (!OwnersAlive(t)) {
    t.dead = true;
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
    if (!SafeCall([&t] { t.driver->Capture(); })) {
      t.dead = true;
      return;
    }
  }
  t.clock += dt;

  const bool endless = t.loops < 0;
  if (!endless &&
      (t.duration <= 0.0F || t.clock + kEndSlack >= t.duration * static_cast<float>(t.loops))) {
    if (!SafeCall([&t] { t.driver->Apply(FinalProgress(t)); })) {
      t.dead = true;
      return;
    }
    if (t.onUpdate) SafeCall(t.onUpdate);
    if (t.dead) return;  // killed by its own on-update
    t.dead = true;
    if (t.onComplete) SafeCall(t.onComplete);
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
  if (!SafeCall([&t, progress] { t.driver->Apply(EaseValue(t.ease, progress)); })) {
    t.dead = true;
    return;
  }
  if (t.onUpdate) SafeCall(t.onUpdate);
}

void TweenManager::Finish(TweenState& t, bool complete) {
  if (t.dead) return;
  t.dead = true;
  if (!complete) return;
  if (!OwnersAlive(t)) return;
  const bool written = SafeCall([&t] {
    if (!t.started) t.driver->Capture();
    t.started = true;
    t.driver->Apply(FinalProgress(t));
  });
  if (written && t.onComplete) SafeCall(t.onComplete);
}

void TweenManager::Sweep() {
  if (updating_ > 0) return;
  std::erase_if(tweens_, [](const std::unique_ptr<TweenState>& t) { return t->dead; });
}

}  // namespace engine
