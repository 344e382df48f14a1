/*
 * Builds the garage list from the saved cars and swaps the car on the stand when a row is clicked.
 * Showing the panel adopts the scene's target car as carController and makes the rows; each row's
 * button leads to Spawn, which replaces that car, stores the choice and hands the new car to the
 * target manager. Update then keeps carController on the stand.
 */
#include "game/store/GarageCar.h"

#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "game/car/Customs.h"
#include "game/gameplay/TargetManager.h"
#include "game/store/StoreStand.h"

namespace game {

namespace {

// A garage record may carry an index from a damaged or older save.
const SellingCar& EntryOf(const GameStoreScriptable& catalog, const Car& car) {
  return catalog.cars[static_cast<std::size_t>(catalog.SafeIndex(car.storeIndex, "storeIndex"))];
}

}  // namespace

void GarageCar::OnEnable() {
  save = Save::HasInstance() ? engine::Ref<Save>(Save::instance()) : engine::Ref<Save>();
  TargetManager* targets = TargetManager::instance();
  carController = targets != nullptr ? targets->target.As<CustomCarController>()
                                     : engine::Ref<CustomCarController>();
  ClearRows();
  if (store && save) {
    for (const Car& car : Save::cars())
      AddRow(car);
  }
  // The rows are built before this point, so the list appears even without a target manager.
  if (targets == nullptr) return;
  kit::VehicleController* shown = targets->target.Get();
  const engine::Transform* stand = spawnPoint.Get();
  if (shown != nullptr && stand != nullptr) {
    shown->transform().SetPositionAndRotation(stand->position(), stand->rotation());
  }
}

// The destroys wait for the end of the frame; hidden now, the old rows leave the layout at
// once.
void GarageCar::ClearRows() {
  for (const engine::Ref<GarageCarItem>& row : items) {
    if (GarageCarItem* item = row.Get()) {
      item->gameObject().SetActive(false);
      engine::Destroy(item->gameObject());
    }
  }
  items.clear();
}

void GarageCar::AddRow(const Car& car) {
  engine::GameObject& built = engine::Instantiate(carItem, container.Get());
  auto* row = built.GetComponent<GarageCarItem>();
  // A template without the component cannot be filled in, so the built object is removed and this
  // car gets no row.
  if (row == nullptr) {
    engine::Log::Error("garage row template \"" + carItem.name + "\" has no GarageCarItem");
    engine::Destroy(built);
    return;
  }
  const SellingCar& entry = EntryOf(*store, car);
  if (engine::Image* icon = row->icon.Get()) icon->sprite() = entry.icon;
  if (engine::Text* title = row->title.Get()) title->text() = entry.name;
  if (engine::Button* button = row->button.Get()) {
    const engine::Ref<GarageCar> self(this);
    // The car is copied, so the click does not depend on the save's list staying as it was; self
    // gives null once the garage is gone.
    button->onClick().AddUnownedListener([self, car] {
      if (GarageCar* garage = self.Get()) garage->Spawn(car);
    });
  }
  items.emplace_back(*row);
}

void GarageCar::Spawn(const Car& car) {
  // After OnEnable this can be the scene's own target car, so the first pick replaces it too.
  store_stand::DestroyModel(carController);
  // With 5 cars in the catalog, a storeIndex of 9 becomes 0, and 0 is then both built and stored
  // as the selection.
  const int index = store->SafeIndex(car.storeIndex, "storeIndex");
  const engine::Transform& stand = *spawnPoint;
  engine::GameObject& built = engine::Instantiate(
      store->cars[static_cast<std::size_t>(index)].model, stand.position(), stand.rotation());
  carController = engine::Ref<CustomCarController>(built.GetComponent<CustomCarController>());
  // The index in range: the spawner builds whatever this says.
  engine::Prefs::SetInt(store_stand::kSelectedCarKey, index);
  if (auto* customs = built.GetComponentInChildren<Customs>(true)) {
    // A failure to load the customs is only logged, so the car stays on the stand and still
    // becomes the target below.
    try {
      customs->LoadCustoms();
    } catch (const std::exception& error) {
      engine::Log::Exception(error);
    }
  }
  if (TargetManager* targets = TargetManager::instance()) {
    targets->SetTarget(engine::Ref<kit::VehicleController>(carController));
  }
}

void GarageCar::SetSpawnPosition(engine::Ref<engine::Transform> spawn) {
  // Set before activation, because OnEnable places the current car at this point.
  spawnPoint = spawn;
  gameObject().SetActive(true);
}

void GarageCar::Update() {
  CustomCarController* car = carController.Get();
  const engine::Transform* stand = spawnPoint.Get();
  if (car == nullptr || stand == nullptr) return;
  store_stand::FollowStand(*car, *stand);
  car->transform().SetRotation(stand->rotation());
}

}  // namespace game
