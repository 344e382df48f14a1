/*
 * Builds a tyre tier by reading the colliders of one front and one rear wheel. Wheels 1 and 3 are
 * not looked at.
 */
#include "game/car/CarTire.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/physics/WheelCollider.h"
#include "kit/Wheel.h"

namespace game {

namespace {
const engine::WheelCollider& ColliderOf(const std::vector<engine::Ref<kit::Wheel>>& wheels,
                                        std::size_t index) {
  // With two wheels, index 2 fails because 2 <= 2; with three it passes.
  if (wheels.size() <= index) {
    throw std::out_of_range("CarTire: the car has " + std::to_string(wheels.size()) +
                            " wheels, the tyres are taken from wheels 0 and 2");
  }
  // An empty wheel entry and a wheel without a collider end in the same exception.
  const kit::Wheel* wheel = wheels[index].Get();
  const engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
  if (collider == nullptr) {
    throw std::invalid_argument("CarTire: wheel " + std::to_string(index) +
                                " has no wheel collider");
  }
  return *collider;
}
}  // namespace

CarTire::CarTire(std::string title, const std::vector<engine::Ref<kit::Wheel>>& wheels)
    : title(std::move(title)), frontTire(ColliderOf(wheels, 0)), backTire(ColliderOf(wheels, 2)) {}

}  // namespace game
