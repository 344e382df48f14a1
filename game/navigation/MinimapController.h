#pragma once

#include <optional>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "game/navigation/RectBounds.h"
#include "kit/SingleInstance.h"

namespace engine {
class RectTransform;
struct Sprite;
}  // namespace engine

namespace game {

// The minimap: a square picture of the city (1024 × 1024 local units) that follows `target`
// (the player's car, given by the target manager), turned so the car's forward points up, with
// icons for places, police and the GPS destination placed on it in map units.
class MinimapController : public kit::SingleInstance<MinimapController> {
 public:
  static constexpr float kMapSize = 1024.0F;  // local units of the map square

  engine::Ref<engine::Transform> target;     // the player's car
  engine::Ref<engine::RectTransform> map;    // the picture that is moved, turned and scaled
  float scale = 1000.0F;                     // m: world −scale … +scale spans the whole map
  float zoom = 1.0F;                         // scale of the map picture
  engine::Vector2 mapPos2D;                  // the car's map position (0 … 1), last computed
  RectBounds bounds;                         // screen pixels clamped icons may not leave
  engine::Ref<engine::Transform> iconsRect;  // parent of the icons NewIcon makes
  engine::Prefab markerTemplate;             // a new icon: a UI object with an Image
  engine::Vector3 eul;                       // rotation of the map (only z is set), degrees

  // Normalised (0 … 1) map position of `who` relative to this object's position; outside the
  // map it sticks to the edge.
  engine::Vector2 WorldToMinimap(const engine::Transform& who) const;
  // Puts `icon` (a child of the map's icon layer) at the map point of the world position
  // `reference` (x and z); with keepBounds its screen position is then clamped into `bounds`.
  // Returns the icon's resulting world position. Unlike WorldToMinimap this does not subtract
  // the controller's own position: icons are laid out for a controller at the world origin.
  engine::Vector3 WorldToMinimapIcon(engine::RectTransform& icon, engine::Vector3 reference,
                                     bool keepBounds) const;
  // A copy of markerTemplate under iconsRect, showing `sprite`, placed once at the world
  // position; it stays where it is put. Returns the new icon, null when there is no template
  // or icon layer.
  engine::RectTransform* NewIcon(engine::Vector3 iconWorldPos,
                                 const std::optional<engine::Sprite>& sprite);

 protected:
  // The map step: after every per-frame update, so it sees where the car ended up.
  void LateUpdate() override;
};

}  // namespace game
