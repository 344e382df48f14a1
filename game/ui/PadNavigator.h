#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace game {

// Menu control by game pad: the d-pad moves a visible focus frame to the nearest button or
// toggle in its direction, A clicks it (a toggle flips) and B clicks the screen's way back
// (the first button named in `backNames` that can be clicked). Only controls the pointer
// could click count: shown, interactable and not covered by a popup or another panel (the
// control is what a ray cast at its centre hits). Without a focus (at first, or when a new
// panel took the old one away) the d-pad takes up the control nearest the screen's centre.
// Sits on a root canvas; the frame is drawn on it, above everything else, while the pad is
// the player's last input.
class PadNavigator : public engine::Component {
 public:
  std::vector<std::string> backNames{"Back", "Close", "Continue", "Cancel"};
  engine::Color frameColor{1.0F, 0.84F, 0.25F, 1.0F};
  float frameThickness = 8.0F;  // canvas pixels
  float framePadding = 10.0F;   // canvas pixels round the button
  // With `gated`, the pad steers the buttons only while `activeWhen` is shown (a drive's
  // pause panel: while driving, the pad's buttons drive); a gate that is gone steers nothing.
  bool gated = false;
  engine::Ref<engine::GameObject> activeWhen;

  engine::Selectable* focused() const { return focused_.Get(); }
  // Controls the focus may go to now, in creation order.
  std::vector<engine::Selectable*> Candidates() const;
  // The candidate nearest in `direction` (x right, y up) from the focused one; the one nearest
  // the screen's centre when nothing has the focus. Nothing happens without a candidate there.
  void Move(engine::Vector2 direction);
  void Focus(engine::Selectable* control);
  bool frameShown() const;

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  bool Clickable(engine::Selectable& control) const;
  bool Steering() const;
  void PlaceFrame();

  engine::Ref<engine::Selectable> focused_;
  engine::Ref<engine::RectTransform> frame_;  // made on first use, on this canvas
};

}  // namespace game
