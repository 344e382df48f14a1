#include "game/navigation/MinimapNodes.h"

#include "engine/ui/RectTransform.h"
#include "game/navigation/MinimapController.h"

namespace game {

void MinimapNodes::Update() {
  const GPS* finder = gps.Get();
  if (finder == nullptr) return;
  const bool on = finder->gpsAtivado;
  // The marker is placed once, as the GPS turns on; a new destination while it stays on
  // leaves it where it is.
  if (on && !activeRoute) {
    engine::Image* icon = marker.Get();
    const engine::Transform* destination = finder->destinoT.Get();
    MinimapController* minimap = MinimapController::instance();
    if (icon != nullptr && destination != nullptr && minimap != nullptr) {
      if (engine::RectTransform* rect = icon->rectTransform()) {
        minimap->WorldToMinimapIcon(*rect, destination->position(), false);
      }
    }
  }
  engine::UiLineRenderer* line = lineRenderer.Get();
  if (line != nullptr && line->IsEnabled()) line->points() = finder->route;
  if (line != nullptr) line->SetEnabled(on);
  if (engine::Image* icon = marker.Get()) icon->SetEnabled(on);
  activeRoute = on;
}

}  // namespace game
