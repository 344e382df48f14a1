/*
 * Passes one model index, size or colour to each non-empty WheelManager in `managers`, which in
 * turn applies it to that car's wheel visuals.
 */
#include "game/car/WheelStyle.h"

namespace game {

void WheelStyle::ChangeWheels(int value) {
  for (const engine::Ref<WheelManager>& manager : managers) {
    if (manager) manager->SetModel(value);
  }
}

void WheelStyle::ChangeWheelSizes(float value) {
  for (const engine::Ref<WheelManager>& manager : managers) {
    if (manager) manager->SetSize(value);
  }
}

void WheelStyle::ChangeWheelColors(engine::Color value) {
  for (const engine::Ref<WheelManager>& manager : managers) {
    if (manager) manager->SetColor(value);
  }
}

}  // namespace game
