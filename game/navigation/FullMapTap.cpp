/*
 * Converts a tap on the map picture to a world point for GpsDestination::Choose; without a picture
 * or destination it does nothing.
 */
#include "game/navigation/FullMapTap.h"

namespace game {

void FullMapTap::OnPointerClick(const engine::PointerEventData& eventData) {
  const engine::RectTransform* picture = map.Get();
  GpsDestination* chosen = destination.Get();
  if (picture == nullptr || chosen == nullptr) return;
  if (const auto world =
          GpsDestination::ScreenPointToWorld(*picture, eventData.position, halfExtent)) {
    chosen->Choose(*world);
  }
}

}  // namespace game
