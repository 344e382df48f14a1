/*
 * Copies the player car's position and heading to an icon each frame, in LateUpdate so that it
 * follows movement made in Update. Without an icon, target manager, minimap or car the icon stays
 * as it was.
 */
#include "content/gameplay/MapCarArrow.h"

#include <cmath>

#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/MinimapController.h"
#include "kit/VehicleController.h"

namespace content {

void MapCarArrow::LateUpdate() {
  engine::RectTransform* icon = arrow.Get();
  const game::TargetManager* manager = game::TargetManager::instance();
  const game::MinimapController* minimap = game::MinimapController::instance();
  if (icon == nullptr || manager == nullptr || minimap == nullptr) return;
  const kit::VehicleController* car = manager->target.Get();
  if (car == nullptr) return;
  minimap->WorldToMinimapIcon(*icon, car->transform().position(), false);
  const engine::Vector3 forward = car->transform().forward();
  // The map's +y is the world's +z; turning clockwise on screen is a negative z angle.
  const float heading = std::atan2(forward.x, forward.z) * engine::kRad2Deg;
  icon->SetLocalRotation(engine::Quaternion::Euler(0.0F, 0.0F, -heading));
}

}  // namespace content
