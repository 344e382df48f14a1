#include "game/car/CustomCarController.h"

#include <typeinfo>

#include "engine/core/Objects.h"

namespace game {

float CustomCarController::maxCameraDistance() const {
  return trailer() != nullptr ? _maxCameraDistanceTrailer : _maxCameraDistance;
}

void CustomCarController::Reload() {
  Initialize();
}

CustomCarController& CustomCarController::AddTo(engine::GameObject& car) {
  kit::CarController* plain = nullptr;
  for (kit::CarController* controller : car.GetComponents<kit::CarController>()) {
    if (typeid(*controller) == typeid(kit::CarController)) plain = controller;
  }
  auto& custom = car.AddComponent<CustomCarController>();
  if (plain != nullptr) {
    custom.CopySettingsFrom(*plain);
    custom.Reload();
    // Off at once: until the end of the frame removes it, it must not drive the body too.
    plain->SetEnabled(false);
    engine::Destroy(*plain);
  }
  return custom;
}

}  // namespace game
