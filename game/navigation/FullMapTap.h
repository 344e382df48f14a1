#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "game/navigation/GpsDestination.h"

namespace game {

// On the full map's drag surface: a tap (a press and release without a drag) on the map
// picture chooses the GPS destination there; a tap beside the picture does nothing.
class FullMapTap : public engine::Component, public engine::PointerClickHandler {
 public:
  engine::Ref<engine::RectTransform> map;   // the map picture, panned and zoomed
  float halfExtent = 1024.0F;               // m the picture spans either way from its centre
  engine::Ref<GpsDestination> destination;  // what a tap sets

  void OnPointerClick(const engine::PointerEventData& eventData) override;
};

}  // namespace game
