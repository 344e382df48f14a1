/*
 * Converts world x and z into map coordinates, for the picture that follows the car and for the
 * icons on it. Each LateUpdate turns the car's position into the picture's pivot and its heading
 * into the picture's rotation, so the picture moves under a fixed point. Icons are placed
 * separately, when a caller asks.
 */
#include "game/navigation/MinimapController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace game {

namespace {
// −1 … 1 to 0 … 1, sticking to the ends.
float ToUnit(float t) {
  return engine::InverseLerp(-1.0F, 1.0F, t);
}
}  // namespace

engine::Vector2 MinimapController::WorldToMinimap(const engine::Transform& who) const {
  const engine::Vector3 c = transform().position();
  const engine::Vector3 p = who.position();
  // With scale 1000, a car 500 east of this object gives 0.5, which ToUnit maps to 0.75. World z
  // becomes map y.
  return {ToUnit(p.x / scale - c.x / scale), ToUnit(p.z / scale - c.z / scale)};
}

engine::Vector3 MinimapController::WorldToMinimapIcon(engine::RectTransform& icon,
                                                      engine::Vector3 reference,
                                                      bool keepBounds) const {
  // A reference x of 500 lands at 0.75 × 1024 = 768 local units; the icon's own z is kept.
  icon.SetLocalPosition({ToUnit(reference.x / scale) * kMapSize,
                         ToUnit(reference.z / scale) * kMapSize, icon.localPosition().z});
  // Comes after the local placement because the bounds apply to the resulting position, not to map
  // units.
  if (keepBounds) {
    engine::Vector3 p = icon.position();
    p.x = engine::Clamp(p.x, bounds.minX, bounds.maxX);
    p.y = engine::Clamp(p.y, bounds.minY, bounds.maxY);
    icon.SetPosition(p);
  }
  return icon.position();
}

engine::RectTransform* MinimapController::NewIcon(engine::Vector3 iconWorldPos,
                                                  const std::optional<engine::Sprite>& sprite) {
  engine::Transform* parent = iconsRect.Get();
  if (!markerTemplate || parent == nullptr) return nullptr;
  engine::GameObject& copy = engine::Instantiate(markerTemplate, parent);
  if (auto* image = copy.GetComponent<engine::Image>()) image->sprite() = sprite;
  auto* rect = dynamic_cast<engine::RectTransform*>(&copy.transform());
  if (rect != nullptr) WorldToMinimapIcon(*rect, iconWorldPos, false);
  return rect;
}

void MinimapController::LateUpdate() {
  const engine::Transform* car = target.Get();
  if (car == nullptr) return;
  // Stored before the picture is checked, so `mapPos2D` stays current even without one.
  mapPos2D = WorldToMinimap(*car);
  engine::RectTransform* picture = map.Get();
  if (picture == nullptr) return;
  picture->SetLocalScale({zoom, zoom, 0.0F});
  // The car's point of the picture sits where the picture is anchored (the minimap's centre).
  picture->SetPivot(mapPos2D);
  // The heading about the vertical axis becomes a turn in the map's plane.
  eul.z = car->eulerAngles().y;
  picture->SetRotation(engine::Quaternion::Euler(eul));
}

}  // namespace game
