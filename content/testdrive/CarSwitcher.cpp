/*
 * Swaps the driven car on a number key. Update turns the key into a model index; Switch builds
 * that model in the old car's place and then repoints the camera, speed label and reset key at it.
 */
#include "content/testdrive/CarSwitcher.h"

#include <array>

#include "content/cars/CarFactory.h"
#include "content/testdrive/ResetOnKey.h"
#include "content/testdrive/SpeedLabel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/math/Quaternion.h"
#include "engine/input/Input.h"
#include "kit/CarController.h"
#include "kit/PlayerInitializer.h"

namespace content {

void CarSwitcher::Update() {
  constexpr std::array<engine::KeyCode, 6> kKeys{
      engine::KeyCode::kAlpha1, engine::KeyCode::kAlpha2, engine::KeyCode::kAlpha3,
      engine::KeyCode::kAlpha4, engine::KeyCode::kAlpha5, engine::KeyCode::kAlpha6};
  const std::size_t models = factory ? factory->models().size() : 0;
  // Keys beyond the model count do nothing: with three models, 4 to 6 are ignored.
  for (std::size_t i = 0; i < kKeys.size() && i < models; ++i) {
    if (engine::Input::GetKeyDown(kKeys[i])) Switch(static_cast<int>(i));
  }
}

void CarSwitcher::Switch(int index) {
  if (!factory) return;
  // Used when there is no current car to take the place from.
  engine::Vector3 position{0.0F, 0.1F, -150.0F};
  float heading = 0.0F;
  if (kit::VehicleController* old = current.Get()) {
    // Position and heading are read before the old car is destroyed. The 0.3 m lift lets the new
    // one drop onto its wheels.
    position = old->transform().position() + engine::Vector3{0.0F, 0.3F, 0.0F};
    heading = old->transform().rotation().Heading();
    old->gameObject().name += " (replaced)";
    engine::Destroy(old->gameObject());
  }
  engine::GameObject& car = factory->Build(index);
  car.transform().SetPositionAndRotation(position, engine::Quaternion::Euler(0.0F, heading, 0.0F));
  auto* controller = car.GetComponent<kit::CarController>();
  current.Reset(controller);
  currentModel = index;
  if (chase) chase->Initialize(engine::Ref<kit::VehicleController>(controller));
  if (speed) speed->vehicle.Reset(controller);
  if (reset) reset->vehicle.Reset(controller);
}

}  // namespace content
