/*
 * Drives the car without a player by overwriting its controls each frame with values chosen from
 * the script's name and the real seconds since Start. Start switches the component off for a name
 * it does not know, with a warning unless the name is empty.
 */
#include "content/testdrive/DriveScript.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/gameplay/PauseUI.h"
#include "kit/VehicleController.h"

namespace content {

std::string DriveScript::FromEnvironment() {
  const char* value = std::getenv("CORVANTEL_TESTDRIVE_SCRIPT");
  return value != nullptr ? std::string(value) : std::string();
}

void DriveScript::Start() {
  startTime_ = engine::Time::unscaledTime();
  if (script != "drift" && script != "speed" && script != "pause" && script != "crash" &&
      script != "dent") {
    if (!script.empty()) engine::Log::Warning("Unknown test drive script \"" + script + "\"");
    SetEnabled(false);
  }
}

void DriveScript::Update() {
  kit::VehicleController* car = vehicle.Get();
  if (car == nullptr) return;
  car->playerControlled = false;
  // Real time, so the script's clock keeps running while game time is scaled or stopped.
  const float t = engine::Time::unscaledTime() - startTime_;
  kit::VehicleInput input;
  if (t > 0.5F) input.throttle = 1.0F;
  if (script == "drift" && t > 5.0F) {
    // Replaces the whole input, dropping the full throttle set above: at t = 5.5 the handbrake
    // turn applies, at t = 7 only light throttle.
    input = t < 6.2F ? kit::VehicleInput{1.0F, 0.0F, true, false}
                     : kit::VehicleInput{0.0F, 0.3F, false, false};
  }
  // After the crash, back away: the chase camera swings round to the dented front.
  if (script == "dent" && t > 7.0F)
    input = kit::VehicleInput{-0.7F, t < 8.5F ? -1.0F : 0.0F, false, false};
  // paused_ lets this happen once; without it a resumed drive would be paused again on the next
  // frame.
  if (script == "pause" && t > 2.0F && !paused_) {
    paused_ = true;
    if (game::PauseUI* panel = pause.Get()) panel->Pause();
  }
  car->input() = input;
}

}  // namespace content
