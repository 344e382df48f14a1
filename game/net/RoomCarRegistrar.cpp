/*
 * Extends the base initializer so that a car handed over also joins the room, while the base
 * result is returned unchanged on every path.
 */
#include "game/net/RoomCarRegistrar.h"

#include "engine/core/GameObject.h"
#include "game/net/CarSync.h"
#include "game/store/GameStoreScriptable.h"
#include "game/store/StoreStand.h"
#include "kit/VehicleController.h"

namespace game {

bool RoomCarRegistrar::Initialize(engine::Ref<kit::VehicleController> target) {
  const bool isCar = PlayerInitializer::Initialize(target);
  kit::VehicleController* car = target.Get();
  // An empty catalog stops here because the selected index is used to read an entry below.
  if (car == nullptr || !catalog || catalog->cars.empty()) return isCar;
  if (car->GetComponent<CarSync>() != nullptr) return isCar;  // handed over again
  // The spawner and the shop both build the selected car.
  const int index = store_stand::ReadSelectedCar(*catalog);
  auto& sync = car->gameObject().AddComponent<CarSync>();
  sync.model = catalog->cars[static_cast<std::size_t>(index)].model.name;
  sync.loginName = loginName;
  // Model and login name are filled in before registering.
  sync.Register(index);
  return isCar;
}

}  // namespace game
