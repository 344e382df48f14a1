/*
 * Each frame the named script takes over the player's car: it starts one of the city's events,
 * then either feeds the car controls or sets it down at the gates. Update looks up the car and the
 * event afresh, so it does nothing until there is a player car. started_ separates the wait from
 * the run, and gate_ carries the walk through the gates from frame to frame.
 */
#include "content/gameplay/EventsScript.h"

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/car/CustomCarController.h"
#include "game/events/CheckpointRace.h"
#include "game/events/CityEvent.h"
#include "game/events/DriftZone.h"
#include "game/social/LoginInfo.h"
#include "game/social/UserLogin.h"
#include "kit/VehicleInput.h"

namespace content {

std::string EventsScript::FromEnvironment() {
  const char* value = std::getenv("CORVANTEL_EVENTS_SCRIPT");
  const std::string script = value != nullptr ? value : "";
  // An empty name passes without a warning, since an unset variable is the normal case; only an
  // unrecognised name is logged and dropped.
  if (script.empty() || script == "drift" || script == "race" || script == "result" ||
      script == "board") {
    return script;
  }
  engine::Log::Warning("Unknown events script \"" + script + "\"");
  return {};
}

void EventsScript::Update() {
  game::CustomCarController* car = game::CityEvent::PlayerCar();
  if (car == nullptr) return;
  if (script == "board" && !game::UserLogin::data) {
    // A named player, so the run is entered and their line is on the table.
    auto login = std::make_shared<game::LoginInfo>();
    login->type = game::LoginTypes::Facebook;
    login->user.name = "Rita";
    game::UserLogin::data = login;
  }
  car->playerControlled = false;
  const float t = engine::Time::time();
  kit::VehicleInput input;
  game::CityEvent* event = nullptr;
  if (script == "drift") {
    event = engine::FindObjectOfType<game::DriftZone>();
  } else {
    event = engine::FindObjectOfType<game::CheckpointRace>();
  }
  // A false result from Retry leaves started_ unset, so the start is tried again next frame.
  if (!started_ && t > 1.0F && event != nullptr) {
    started_ = event->Retry();
  }
  if (started_ && script == "drift") {
    // Round and round: a burst of throttle, then the handbrake at full lock.
    const float phase = t - 1.0F;
    // Seconds into the current 2.4 s cycle: at t = 6 phase is 5, two whole cycles (4.8) come off
    // and 0.2 is left, which falls in the throttle part.
    const float cycle = phase - 2.4F * static_cast<float>(static_cast<int>(phase / 2.4F));
    input = cycle < 1.1F ? kit::VehicleInput{0.4F, 1.0F, false, false}
                         : kit::VehicleInput{1.0F, 1.0F, true, false};
  }
  if (started_ && script == "race") input.throttle = 1.0F;
  if (started_ && (script == "result" || script == "board")) {
    // With four gates the car visits 0, 2 and 3, one a frame; gate_ is not reset, so a later run
    // is not carried through.
    auto* race = dynamic_cast<game::CheckpointRace*>(event);
    if (race != nullptr && race->state() == game::EventState::kRunning &&
        gate_ < static_cast<int>(race->gates.size())) {
      car->transform().SetPosition(race->gates[static_cast<std::size_t>(gate_)] +
                                   engine::Vector3{0.0F, 0.4F, 0.0F});
      // The second gate is skipped, so the panel has a missed gate to tell.
      gate_ += gate_ == 0 ? 2 : 1;
    }
  }
  car->input() = input;
}

}  // namespace content
