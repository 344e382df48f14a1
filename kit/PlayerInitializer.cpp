/*
 * Finds the car controller by casting the given vehicle, then by searching its object. Both
 * references are overwritten even on failure, so a null target also clears the previous car.
 */
#include "kit/PlayerInitializer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kit/CarController.h"
#include "kit/VehicleController.h"

namespace kit {

bool PlayerInitializer::Initialize(engine::Ref<VehicleController> target) {
  vehicle = target;
  VehicleController* given = target.Get();
  CarController* found = dynamic_cast<CarController*>(given);
  if (found == nullptr && given != nullptr) found = given->GetComponent<CarController>();
  car.Reset(found);
  if (found == nullptr) {
    engine::Log::Error("Error initialize player: Car is null");
    return false;
  }
  return true;
}

}  // namespace kit
