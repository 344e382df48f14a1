#include "game/navigation/MinimapNodes.h"

#include "engine/ui/RectTransform.h"
#include "game/navigation/MinimapController.h"

namespace game {

void MinimapNodes::PlaceMarker() {
  const GPS* finder = gps.Get();
  engine::Image* icon = marker.Get();
  const engine::Transform* destination = finder != nullptr ? finder->destinoT.Get() : nullptr;
  MinimapController* minimap = MinimapController::instance();
  if (icon == nullptr || destination == nullptr || minimap == nullptr) return;
  if (engine::RectTransform* rect = icon->rectTransform()) {
    minimap->WorldToMinimapIcon(*rect, destination->position(), false);
  }
}

void MinimapNodes::Update() {
  const GPS* finder = gps.Get();
  if (finder == nullptr) return;
  const bool on = finder->gpsAtivado;
  // The marker is placed as the GPS turns on; a route changed while it stays on leaves it
  // where it is, unless the player chose the new destination (GpsDestination moves it).
  if (on && !activeRoute) PlaceMarker();
  engine::UiLineRenderer* line = lineRenderer.Get();
  if (line != nullptr && line->IsEnabled()) line->points() = finder->route;
  if (line != nullptr) line->SetEnabled(on);
  if (engine::Image* icon = marker.Get()) icon->SetEnabled(on);
  activeRoute = on;
}

}  // namespace game
