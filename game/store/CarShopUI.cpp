/*
 * Each showing takes the target manager's car afresh and keeps its Customs, and each frame then
 * pins that car to the stand. A missing car, Customs or stand leaves the panel open but idle.
 */
#include "game/store/CarShopUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/Vector3.h"
#include "game/gameplay/TargetManager.h"
#include "kit/VehicleController.h"

namespace game {

void CarShopUI::OnEnable() {
  // Cleared first, so a showing that finds no car or no Customs leaves Update idle instead of
  // moving the car of the last showing.
  currentCar = {};
  TargetManager* manager = TargetManager::instance();
  kit::VehicleController* car = manager != nullptr ? manager->target.Get() : nullptr;
  if (car == nullptr) {
    engine::Log::Warning("Car shop shown without a current car; nothing to customise");
    return;
  }
  if (Customs* customs = car->gameObject().GetComponent<Customs>()) {
    currentCar = engine::Ref<Customs>(*customs);
  } else {
    engine::Log::Warning("Car shop: the current car '" + car->gameObject().name +
                         "' has no customisation");
  }
}

void CarShopUI::SetCarPoint(engine::Ref<engine::Transform> point) {
  carPoint = point;
  gameObject().SetActive(true);
}

void CarShopUI::Update() {
  Customs* car = currentCar.Get();
  const engine::Transform* point = carPoint.Get();
  if (car == nullptr || point == nullptr) return;
  engine::Transform& body = car->transform();
  const engine::Vector3 at = point->position();
  body.SetPosition({at.x, body.position().y, at.z});
}

}  // namespace game
