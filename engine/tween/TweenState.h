#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

// How a tween with more than one loop runs each further loop.
enum class LoopType {
  kRestart,  // jump back to the start value
  kYoyo,     // run backwards, then forwards again
};

// Reads the start value when a tween begins and writes the value for an eased progress.
class TweenDriver {
 public:
  virtual ~TweenDriver() = default;
  virtual void Capture() = 0;
  // `progress` is the eased progress; back and elastic eases take it outside 0..1.
  virtual void Apply(float progress) = 0;
};

// One running tween, owned by the TweenManager; game code holds a Tween handle instead.
struct TweenState {
  std::uint64_t id = 0;
  std::unique_ptr<TweenDriver> driver;
  float duration = 0.0F;  // seconds per loop
  float delay = 0.0F;     // seconds before the first loop
  Ease ease = Ease::kOutQuad;
  int loops = 1;  // -1 runs for ever
  LoopType loopType = LoopType::kRestart;
  bool unscaled = false;  // real time instead of scaled time
  Ref<Object> owner;      // the tween dies with it; checked before every call
  bool hasOwner = false;
  std::string ownerName;  // for the log when a call throws
  Ref<Object> target;     // what Tweens::Kill(target) finds; the tween dies with it too
  bool hasTarget = false;
  // The manager's index keys for the owner and target: compared, never dereferenced.
  const Object* ownerKey = nullptr;
  const Object* targetKey = nullptr;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;

  std::int64_t createdFrame = 0;  // a tween first advances in the frame after this one
  float clock = 0.0F;             // seconds since the delay ended
  float delayLeft = 0.0F;         // seconds
  bool started = false;           // the start value has been captured
  bool dead = false;
};

}  // namespace engine
