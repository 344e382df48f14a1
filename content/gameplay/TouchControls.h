#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"

namespace engine {
class RectTransform;
}

namespace content {

// The on-screen pedals and steering marks over the player input's touch zones, shown while a
// player drives by touch: from a finger on the screen on, until `hideAfter` seconds pass with
// no finger down. The desktop's mouse drag and wheel pinch, which also arrive as touches, never
// show them. Showing them lifts the panels that sit where the thumbs go and hides the
// keyboard's help; hiding them puts both back.
class TouchControls : public engine::Component {
 public:
  struct Lift {
    engine::Ref<engine::RectTransform> rect;
    engine::Vector2 anchor;  // its anchor (both corners) while the pads show
  };

  engine::Ref<engine::GameObject> pads;
  engine::Ref<engine::GameObject> keyHint;  // the keyboard's help, hidden with the pads shown
  std::vector<Lift> lifts;
  float hideAfter = 5.0F;  // s without a finger down (real time); 0 keeps them shown

  bool shown() const { return shown_; }
  // Shows the pads and lifts the panels (a finger does it).
  void Show();
  // Hides the pads and puts the panels and the keyboard's help back.
  void Hide();

 protected:
  void Update() override;

 private:
  struct Placed {
    engine::Ref<engine::RectTransform> rect;
    engine::Vector2 anchorMin;
    engine::Vector2 anchorMax;
  };

  bool shown_ = false;
  float lastTouch_ = 0.0F;      // unscaled s of the last finger seen
  std::vector<Placed> placed_;  // where the lifted panels sat before
};

}  // namespace content
