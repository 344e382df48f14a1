/*
 * Animates a police icon and moves it to its car's place on the minimap. One running time drives
 * both the blink and the spin, and a part whose reference is empty is skipped without stopping the
 * others.
 */
#include "game/gameplay/CopMarker.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/navigation/MinimapController.h"

namespace game {

void CopMarker::LateUpdate() {
  time += engine::Time::deltaTime();
  if (engine::Image* light = indicator.Get()) {
    // At time 3.4 the remainder is 1.4, so blue; at 4.4 it is 0.4, so red.
    light->color() = std::fmod(time, 2.0F) >= 1.0F ? engine::Color::Blue() : engine::Color::Red();
  }
  if (engine::Image* turning = spot.Get()) {
    turning->transform().SetLocalRotation(engine::Quaternion::Euler(0.0F, 0.0F, time * 180.0F));
  }
  const engine::Transform* car = target.Get();
  engine::RectTransform* icon = rect.Get();
  if (car == nullptr || icon == nullptr) return;
  if (const MinimapController* minimap = MinimapController::instance()) {
    minimap->WorldToMinimapIcon(*icon, car->position(), false);
  }
}

}  // namespace game
