#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiLineRenderer.h"
#include "game/navigation/GPS.h"

namespace game {

// Draws the GPS route on the minimap and marks its destination, while the GPS is on.
class MinimapNodes : public engine::Component {
 public:
  engine::Ref<GPS> gps;                              // the route finder
  engine::Ref<engine::UiLineRenderer> lineRenderer;  // the route on the map
  engine::Ref<engine::Image> marker;                 // the destination's icon
  bool activeRoute = false;                          // the GPS was on in the previous frame

  // Puts the marker at the GPS's destination: done as the GPS turns on, and when the player
  // chooses a new destination while it stays on.
  void PlaceMarker();

 protected:
  void Update() override;
};

}  // namespace game
