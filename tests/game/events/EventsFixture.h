#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "game/car/CustomCarController.h"
#include "game/events/CityEvent.h"
#include "game/gameplay/CarCamera.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace game_events_tests {

// A flat ground, the player's car (the camera's target, as in the drive) and every outcome
// the events raise.
class EventsTest : public game_gameplay_tests::GameplayTest {
 protected:
  void MakeCar(engine::Vector3 at = {60.0F, 0.0F, -60.0F}) {
    car = &SpawnCar(at);
    Mavren::CarCamera::carTarget.Reset(car);
  }
  // Moves the car to `at` (on the ground) and lets one frame see it there.
  void Put(engine::Vector3 at) {
    car->transform().SetPosition(at + engine::Vector3{0.0F, 0.3F, 0.0F});
    Step();
  }
  // Keeps every outcome of `event`.
  void Watch(game::CityEvent& event) {
    event.onFinished.AddUnownedListener(
        [this](const game::EventOutcome& outcome) { outcomes.push_back(outcome); });
  }

  game::CustomCarController* car = nullptr;
  std::vector<game::EventOutcome> outcomes;
};

}  // namespace game_events_tests
