/*
 * Turns the car's impact count and squeal level into pad rumbles. Initialize binds the car's
 * CarSounds and takes its current count as the baseline; Update then compares against it each
 * frame, and does nothing for a car without that component.
 */
#include "game/gameplay/PadRumble.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/car/CarSounds.h"
#include "kit/VehicleController.h"

namespace game {

bool PadRumble::Initialize(engine::Ref<kit::VehicleController> target) {
  if (!PlayerInitializer::Initialize(target)) return false;
  CarSounds* sounds = target->GetComponent<CarSounds>();
  sounds_ = sounds != nullptr ? engine::Ref<CarSounds>(*sounds) : engine::Ref<CarSounds>();
  impacts_ = sounds != nullptr ? sounds->impactCount() : 0;
  slideRenewAt_ = 0.0F;
  return true;
}

void PadRumble::Update() {
  const CarSounds* sounds = sounds_.Get();
  if (sounds == nullptr) return;
  const int impacts = sounds->impactCount();
  const bool crashed = impacts > impacts_;
  // Taken over before the pad and pause check, so an impact counted meanwhile gives no late jolt.
  impacts_ = impacts;
  if (!engine::Input::padConnected() || engine::Time::deltaTime() <= 0.0F) return;
  const float now = engine::Time::time();
  if (crashed) {
    engine::Input::Rumble(crashLow, crashHigh, crashMilliseconds);
    // The crash's jolt is not cut short by the slide buzz.
    slideRenewAt_ = now + static_cast<float>(crashMilliseconds) / 1000.0F;
    return;
  }
  if (sounds->squealing() && now >= slideRenewAt_) {
    engine::Input::Rumble(0.0F, slideHigh * sounds->squealLevel(), slideMilliseconds);
    // Half the buzz's length: a 120 ms buzz is renewed after 0.06 s, so buzzes overlap at ordinary
    // frame rates.
    slideRenewAt_ = now + static_cast<float>(slideMilliseconds) / 2000.0F;
  }
}

}  // namespace game
