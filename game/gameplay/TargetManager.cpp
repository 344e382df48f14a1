/*
 * Passes a player car on to whatever follows it: physics layer, initialisers, minimap. The car set
 * in the scene takes the same path at start.
 */
#include "game/gameplay/TargetManager.h"

#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "game/navigation/MinimapController.h"

namespace game {

void TargetManager::Start() {
  SetTarget(target);
}

void TargetManager::SetTarget(engine::Ref<kit::VehicleController> car) {
  kit::VehicleController* vehicle = car.Get();
  if (vehicle == nullptr) return;
  if (auto* collider = vehicle->gameObject().GetComponentInChildren<engine::MeshCollider>(true)) {
    collider->gameObject().layer() = kPlayerLayer;
  }
  vehicle->gameObject().layer() = kPlayerLayer;
  for (const engine::Ref<kit::PlayerInitializer>& initializer : initializers) {
    if (kit::PlayerInitializer* told = initializer.Get()) told->Initialize(car);
  }
  if (MinimapController* map = minimap.Get())
    map->target = engine::Ref<engine::Transform>(vehicle->transform());
  // Stored last, so an initialiser that reads target while being told of a new car still sees the
  // old one.
  target = car;
}

}  // namespace game
