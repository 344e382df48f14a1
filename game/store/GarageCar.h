#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/car/CustomCarController.h"
#include "game/data/Car.h"
#include "game/data/Save.h"
#include "game/store/GameStoreScriptable.h"
#include "game/store/GarageCarItem.h"

namespace game {

// The garage: lists the owned cars and shows the picked one, customised, on the stand; the
// picked car becomes the car to drive and the scene's target car. The list is rebuilt from the
// saved garage on every showing, so a car bought elsewhere shows up the next time.
class GarageCar : public engine::Component {
 public:
  engine::Ref<engine::Transform> container;   // parent of the rows
  engine::Ref<engine::Transform> spawnPoint;  // the stand
  engine::Ref<Save> save;                     // the loaded save, taken when shown
  std::shared_ptr<const GameStoreScriptable> store;
  engine::Prefab carItem;                          // a row: its root holds a GarageCarItem
  engine::Ref<CustomCarController> carController;  // the car on the stand
  std::vector<engine::Ref<GarageCarItem>> items;   // the rows made here

  // Puts `car` on the stand, customised, as the car to drive.
  void Spawn(const Car& car);
  // Opens the garage at stand `spawn`.
  void SetSpawnPosition(engine::Ref<engine::Transform> spawn);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void ClearRows();
  void AddRow(const Car& car);
};

}  // namespace game
