/*
 * Brings the player's car into the scene in two steps. LocalInstantiate copies the selected model
 * to the scene's spawn point and fills spawned_ and controller; Route reads both after kRouteDelay
 * to set up the first GPS route. Both steps find their spawn points through the same checked
 * helper.
 */
#include "game/gameplay/CarSpawner.h"

#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/GPS.h"
#include "game/store/GameStoreScriptable.h"
#include "kit/CarController.h"

namespace game {
namespace {

// An index out of range and an empty slot end in the same exception, so callers can use the
// reference without a null check.
engine::Transform& SpawnAt(const std::vector<engine::Ref<engine::Transform>>& spawns, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= spawns.size() ||
      !spawns[static_cast<std::size_t>(index)]) {
    throw std::out_of_range("CarSpawner: no spawn point " + std::to_string(index));
  }
  return *spawns[static_cast<std::size_t>(index)];
}

}  // namespace

void CarSpawner::Start() {
  LocalInstantiate();
}

void CarSpawner::LocalInstantiate() {
  if (!store || store->cars.empty()) throw std::runtime_error("CarSpawner: no car catalogue");
  // A damaged or stale preference must not stop the drive: the catalogue falls back to car 0.
  const int selected = store->SafeIndex(engine::Prefs::GetInt("SelectedCar", 0), "SelectedCar");
  const engine::Transform& spawn = SpawnAt(spawns, SceneProps::spawnPoint);
  engine::GameObject& car = engine::Instantiate(
      store->cars[static_cast<std::size_t>(selected)].model, spawn.position(), spawn.rotation());
  spawned_ = engine::Ref<engine::GameObject>(car);
  controller = engine::Ref<kit::CarController>(car.GetComponent<kit::CarController>());
  // The target manager is optional, and the controller handed over is empty when the model has no
  // kit::CarController.
  if (TargetManager* target = manager.Get()) target->SetTarget(controller);
  Invoke(
      "Route", [this] { Route(); }, kRouteDelay);
}

void CarSpawner::Route() {
  GPS* finder = gps.Get();
  if (finder == nullptr) return;
  engine::GameObject* car = spawned_.Get();
  // The object holding the controller is preferred; the spawned copy stands in when there is no
  // controller.
  if (kit::CarController* drive = controller.Get()) car = &drive->gameObject();
  finder->LigarGPS(engine::Ref<engine::GameObject>(car),
                   engine::Ref<engine::GameObject>(SpawnAt(spawns, 1).gameObject()));
}

}  // namespace game
