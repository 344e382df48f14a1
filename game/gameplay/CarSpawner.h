#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace kit {
class CarController;
}

namespace game {

class GameStoreScriptable;
class GPS;
class TargetManager;

// Puts the player's chosen car at the chosen spawn point when the drive starts, makes it the
// scene's player car and, a few seconds later, asks the GPS for a route to spawn point 1.
class CarSpawner : public engine::Component {
 public:
  std::shared_ptr<const GameStoreScriptable> store;    // the car catalogue
  engine::Ref<TargetManager> manager;                  // the scene's target manager
  std::vector<engine::Ref<engine::Transform>> spawns;  // spawn points; 1 is the first route's end
  engine::Ref<GPS> gps;                                // the route finder
  engine::Ref<kit::CarController> controller;          // the car made here (empty if it has none)

  // Seconds between the car's arrival and its first route.
  static constexpr float kRouteDelay = 5.0F;

  // Creates the "SelectedCar" catalogue car at spawn point SceneProps::spawnPoint, hands it to
  // the target manager and schedules Route. A stored index outside the catalogue spawns car 0
  // (logged). Throws std::out_of_range for a spawn point that is not there.
  void LocalInstantiate();
  // Turns the GPS on from the spawned car to spawn point 1.
  void Route();

 protected:
  void Start() override;

 private:
  engine::Ref<engine::GameObject> spawned_;  // the copy LocalInstantiate made
};

}  // namespace game
