#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "game/navigation/GPS.h"
#include "game/navigation/MinimapNodes.h"

namespace engine {
class RectTransform;
}

namespace game {

// Where the player chose to go: a tap on the full map or a place's pin. The choice is snapped
// to the road waypoint nearest it, this object is put there and the GPS routes to it from the
// player's car; the maps' destination pins move with the choice.
class GpsDestination : public engine::Component {
 public:
  engine::Ref<GPS> gps;                                // the route finder
  std::vector<engine::Ref<MinimapNodes>> maps;         // whose destination pins follow
  std::function<std::string(engine::Vector3)> nameAt;  // street or place at a point (scene)
  std::string name;                                    // the chosen destination's name

  // Routes the GPS from the player's car to the waypoint nearest `world`, named `title` (or
  // by `nameAt` when it is empty). False, and nothing changed, without a car, a graph or a
  // route.
  bool Choose(engine::Vector3 world, const std::string& title = {});
  // The name of where the GPS heads now: the chosen place's, else what `nameAt` calls the
  // GPS's own destination; empty while the GPS is off.
  std::string CurrentName() const;

  // The world point (y 0) under `local`, a point relative to the centre of a square map
  // picture `side` units across that spans −halfExtent … +halfExtent metres on x and z (north
  // up); nullopt outside the picture.
  static std::optional<engine::Vector3> MapPointToWorld(engine::Vector2 local, float side,
                                                        float halfExtent);
  // The same for a screen point over `map` (the picture's rectangle, pivot at its centre),
  // wherever it has been panned and however it has been zoomed.
  static std::optional<engine::Vector3> ScreenPointToWorld(const engine::RectTransform& map,
                                                           engine::Vector2 screenPoint,
                                                           float halfExtent);
};

}  // namespace game
