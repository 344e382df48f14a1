/*
 * Runs the police chase as a per-frame state machine around the current player car. Each update
 * measures the distance to every police car, works out whether a chase is on and whether the car
 * is seen, then advances the speeding, arrest and unseen timers. A full arrest timer ends in Bust,
 * a full unseen timer in Escape, and both clear the chase state through BackOffAll. Crashes arrive
 * separately, through a relay hooked into the car's collision callback, and use the chase flag
 * left by the last update.
 */
#include "game/gameplay/WantedLevel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/Save.h"
#include "game/gameplay/PursuitDriver.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/TargetManager.h"
#include "game/store/AnimatedCoinsUI.h"
#include "kit/DamageController.h"
#include "kit/PlayerInitializer.h"
#include "kit/VehicleController.h"

namespace game {

namespace {

constexpr float kCrashEvery = 1.0F;  // s: one knock is one crash, however many contacts
constexpr float kEyeHeight = 1.0F;   // m above the cars' roots the sight line runs

// Passes the car's collisions on to whoever listened before (the score system) and to the
// wanted level. A type of its own, so the wanted level can tell whether it is in place.
struct CrashRelay {
  std::function<void(const engine::Collision&)> before;
  engine::Ref<WantedLevel> wanted;

  void operator()(const engine::Collision& collision) const {
    // Calling an empty std::function throws, and the car may have had no listener before the relay
    // was put in.
    if (before) before(collision);
    if (WantedLevel* w = wanted.Get()) w->OnCrash();
  }
};

}  // namespace

bool WantedLevel::ChaseOn() const {
  return std::any_of(police.begin(), police.end(), [](const engine::Ref<PursuitDriver>& p) {
    const PursuitDriver* driver = p.Get();
    return driver != nullptr && driver->InPursuit;
  });
}

void WantedLevel::OnCrash() {
  const float now = engine::Time::time();
  // The first crash always passes because lastCrash_ starts far in the past. The time is stored
  // before the police check, so a knock that earns no star still starts the one-second wait.
  if (now - lastCrash_ < kCrashEvery) return;
  lastCrash_ = now;
  const TargetManager* manager = TargetManager::instance();
  const kit::VehicleController* car = manager != nullptr ? manager->target.Get() : nullptr;
  if (car == nullptr) return;
  const engine::Vector3 at = car->transform().position();
  const bool near = std::any_of(police.begin(), police.end(), [&](const auto& p) {
    const PursuitDriver* driver = p.Get();
    return driver != nullptr &&
           engine::Vector3::Distance(driver->transform().position(), at) <= policeNear;
  });
  // During a chase a crash counts at any distance; otherwise some police car must be within
  // policeNear.
  if (near || chase_) Raise(1);
}

void WantedLevel::Raise(int stars) {
  // Keeps the level between 0 and maxLevel: with the default of 5, a crash at five stars changes
  // nothing.
  level_ = std::clamp(level_ + stars, 0, maxLevel);
}

void WantedLevel::WatchCrashes(kit::VehicleController& car) {
  auto* damage = car.GetComponent<kit::DamageController>();
  // Finding a CrashRelay as the callback's stored type means the hook is still in place. Without
  // this test every frame would wrap the relay in another one, and the chain would grow without
  // end.
  if (damage == nullptr || damage->collisionCallback.target<CrashRelay>() != nullptr) return;
  // Checked every frame: the car's customisation connects the score system at its start,
  // replacing whatever was there.
  damage->collisionCallback =
      CrashRelay{std::move(damage->collisionCallback), engine::Ref<WantedLevel>(*this)};
}

bool WantedLevel::SeenBy(const PursuitDriver& driver, const kit::VehicleController& car) const {
  const engine::Vector3 eye = driver.transform().position() + engine::Vector3::Up() * kEyeHeight;
  const engine::Vector3 target = car.transform().position() + engine::Vector3::Up() * kEyeHeight;
  const float d = engine::Vector3::Distance(eye, target);
  // With the defaults, a police car 20 m away sees the car through walls, one at 200 m never does,
  // and one at 100 m does only if the line between them hits nothing in sightMask.
  if (d <= nearSight) return true;
  if (d > sightRange) return false;
  return !engine::Physics::Linecast(eye, target, sightMask);
}

void WantedLevel::Update() {
  TargetManager* manager = TargetManager::instance();
  kit::VehicleController* car = manager != nullptr ? manager->target.Get() : nullptr;
  if (car == nullptr) return;
  WatchCrashes(*car);
  const float dt = engine::Time::deltaTime();
  const engine::Vector3 at = car->transform().position();
  const float speed = car->speedPerHour();

  // Starting at the largest float makes both distance tests below fail when there is no police
  // car.
  float nearest = std::numeric_limits<float>::max();
  bool seen = false;
  chase_ = false;
  for (const engine::Ref<PursuitDriver>& p : police) {
    const PursuitDriver* driver = p.Get();
    if (driver == nullptr) continue;
    const float d = engine::Vector3::Distance(driver->transform().position(), at);
    nearest = std::min(nearest, d);
    if (!driver->InPursuit) continue;
    chase_ = true;
    if (!seen && SeenBy(*driver, *car)) seen = true;
  }

  // Speeding near the police, in pursuit or not, earns stars.
  if (speed > speedingLimit && nearest <= policeNear) {
    // The time adds up over separate bursts, since slowing down does not clear it: 2.5 s now and
    // 1.5 s later make the 4 s for a star. Only a new star or the end of a chase sets it back to
    // 0.
    speeding_ += dt;
    if (speeding_ >= starPerSpeeding) {
      speeding_ = 0.0F;
      Raise(1);
    }
  }
  if (chase_ && level_ == 0) level_ = 1;  // a chase is at least one star

  // Pinned beside the police: no scoring, and the arrest comes.
  const bool pinned = speed < bustSpeed && nearest <= bustDistance;
  // Written every frame, so scoring resumes as soon as the car gets away. Being pinned is enough
  // here, while the arrest timer also needs a chase.
  if (ScoreSystem* score = ScoreSystem::instance()) score->held = pinned;
  // Both timers need an unbroken stretch: one frame out of the pinned state restarts the arrest,
  // and one sighting restarts the escape.
  arrest_ = pinned && chase_ ? arrest_ + dt : 0.0F;
  unseen_ = chase_ && !seen ? unseen_ + dt : 0.0F;
  if (arrest_ >= bustTime) {
    Bust(*car);
  } else if (unseen_ >= escapeTime) {
    Escape();
  }

  // Runs after Bust and Escape, which zero the timers and the level, so the meter and stars
  // already show the cleared state in the same frame.
  if (engine::GameObject* shown = meter.Get();
      shown != nullptr && shown->activeSelf() != (arrest_ > 0.0F))
    shown->SetActive(arrest_ > 0.0F);
  if (engine::Image* fill = meterFill.Get())
    fill->SetFillAmount(std::min(arrest_ / bustTime, 1.0F));
  if (engine::Text* stars = starsLabel.Get()) {
    std::string text;
    for (int i = 0; i < maxLevel; ++i)
      text += i < level_ ? "\u2605" : "\u2606";
    if (stars->text() != text) stars->text() = text;
  }
}

void WantedLevel::BackOffAll() {
  for (const engine::Ref<PursuitDriver>& p : police) {
    if (PursuitDriver* driver = p.Get()) driver->BackOff(backOffTime);
  }
  chase_ = false;
  level_ = 0;
  arrest_ = 0.0F;
  unseen_ = 0.0F;
  speeding_ = 0.0F;
}

void WantedLevel::Bust(kit::VehicleController& car) {
  ++busted_;
  if (ScoreSystem* score = ScoreSystem::instance()) score->Forfeit();
  BackOffAll();
  ShowResult("Preso!");
  // The nearest spawn point no police car stands near; the nearest of all when none is clear.
  const engine::Vector3 at = car.transform().position();
  const engine::Transform* best = nullptr;
  bool bestClear = false;
  float bestDistance = std::numeric_limits<float>::max();
  for (const engine::Ref<engine::Transform>& s : spawns) {
    const engine::Transform* spawn = s.Get();
    if (spawn == nullptr) continue;
    const bool clear = std::none_of(police.begin(), police.end(), [&](const auto& p) {
      const PursuitDriver* driver = p.Get();
      return driver != nullptr && engine::Vector3::Distance(driver->transform().position(),
                                                            spawn->position()) < respawnClear;
    });
    const float d = engine::Vector3::Distance(spawn->position(), at);
    // A clear spawn beats a blocked one at any distance, and distance decides between equals: a
    // blocked spawn at 20 m loses to a clear one at 90 m. The first valid spawn is always taken,
    // as bestDistance starts at the largest float.
    if ((clear && !bestClear) || (clear == bestClear && d < bestDistance)) {
      best = spawn;
      bestClear = clear;
      bestDistance = d;
    }
  }
  // With no usable spawn the car stays where it is, though the score is already forfeited and the
  // police have backed off.
  if (best == nullptr) return;
  car.Reset();
  car.transform().SetPositionAndRotation(best->position(), best->rotation());
  if (engine::Rigidbody* body = car.rigidbody()) {
    // Otherwise the car could carry its old motion on from the new place.
    body->SetVelocity(engine::Vector3::Zero());
    body->SetAngularVelocity(engine::Vector3::Zero());
  }
  const engine::Ref<kit::VehicleController> moved(car);
  for (const engine::Ref<kit::PlayerInitializer>& told : retell) {
    if (kit::PlayerInitializer* initializer = told.Get()) initializer->Initialize(moved);
  }
}

void WantedLevel::Escape() {
  ++escaped_;
  // Has to be worked out before BackOffAll sets the level to 0. With the default 250 coins, three
  // stars pay 750.
  const int bonus = escapeBonus * std::max(level_, 1);
  if (Save::HasInstance()) {
    if (AnimatedCoinsUI* counter = coins.Get()) {
      counter->OnAddCons(bonus);
      bonusPaid_ += bonus;
    }
  }
  BackOffAll();
  ShowResult("Escapou!\n+" + std::to_string(bonus));
}

void WantedLevel::ShowResult(const std::string& text) {
  if (engine::Text* label = resultText.Get()) label->text() = text;
  engine::CanvasGroup* group = resultGroup.Get();
  if (group == nullptr) return;
  // Stops the fades of an earlier result, whose delayed fade-out could otherwise hide the new text
  // too soon.
  engine::Tweens::Kill(group->gameObject());
  group->alpha() = 0.0F;
  engine::Tweens::Fade(*this, *group, 1.0F, 0.3F);
  engine::Tweens::Fade(*this, *group, 0.0F, 0.5F).Delay(resultSeconds);
}

}  // namespace game
