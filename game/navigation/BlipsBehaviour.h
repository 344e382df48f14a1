#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/navigation/BlipInteractionButton.h"
#include "game/navigation/BlipPoint.h"
#include "kit/SingleInstance.h"

namespace game {

// The scene's coordinator of the places' blips: owns the shared interaction button and switches
// the gameplay interface off while the player is inside a place.
class BlipsBehaviour : public kit::SingleInstance<BlipsBehaviour> {
 public:
  engine::Ref<BlipPoint> carShopBlip;                    // the car shop's place
  engine::Ref<engine::GameObject> actionCanvas;          // the interaction button's canvas
  engine::Ref<engine::GameObject> gameplayCanvas;        // the driving interface
  engine::Ref<BlipInteractionButton> interactionButton;  // shared by every place

  // Entering prepares an interstitial ad without showing it; leaving shows one. Both canvases
  // are hidden while inside and shown again on leaving.
  void Enter(bool enter);
};

}  // namespace game
