/*
 * Captures the settings of a car's wheels as one tier. An empty entry throws rather than being
 * skipped, which would shift the later wheels' positions.
 */
#include "game/car/CarWheel.h"

#include <stdexcept>
#include <utility>

#include "kit/Wheel.h"

namespace game {

CarWheel::CarWheel(std::string title, const std::vector<engine::Ref<kit::Wheel>>& wheels)
    : engineTitle(std::move(title)) {
  content.reserve(wheels.size());
  for (const engine::Ref<kit::Wheel>& wheel : wheels) {
    if (!wheel) throw std::invalid_argument("CarWheel: the car has an empty wheel entry");
    content.emplace_back(*wheel);
  }
}

}  // namespace game
