/*
 * Free functions without state of their own: each caller passes in its catalog, stand and model
 * reference. A display model comes from SpawnModel, is held over the stand by FollowStand, and
 * goes through DestroyModel before the next one is built.
 */
#include "game/store/StoreStand.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/core/math/Vector3.h"
#include "game/data/Save.h"
#include "game/store/GameStoreScriptable.h"

namespace game::store_stand {

int ReadSelectedCar(const GameStoreScriptable& catalog) {
  return catalog.SafeIndex(engine::Prefs::GetInt(kSelectedCarKey, 0), kSelectedCarKey);
}

void DestroyModel(engine::Ref<CustomCarController>& model) {
  if (CustomCarController* car = model.Get()) {
    // A model already being destroyed is not destroyed again, but the reference is dropped either
    // way.
    if (!car->gameObject().IsDestroying()) engine::Destroy(car->gameObject());
  }
  model.Reset();
}

engine::Ref<CustomCarController> SpawnModel(const SellingCar& car, const engine::Transform& stand) {
  engine::GameObject& built = engine::Instantiate(car.model, stand.position(), stand.rotation());
  return engine::Ref<CustomCarController>(built.GetComponent<CustomCarController>());
}

void FollowStand(CustomCarController& model, const engine::Transform& stand) {
  engine::Transform& body = model.transform();
  const engine::Vector3 at = stand.position();
  body.SetPosition({at.x, body.position().y, at.z});
}

std::optional<Car> FindOwned(int index) {
  for (const Car& car : Save::cars()) {
    // With two entries of one index the earlier wins. The result is a copy, so changing it leaves
    // the saved garage as it was.
    if (car.storeIndex == index) return car;
  }
  return std::nullopt;
}

}  // namespace game::store_stand
