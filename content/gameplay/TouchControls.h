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

// The on-screen pedals and steering marks over the player input's touch zones, shown from the
// first touch on (a mouse and keyboard player never sees them). Showing them lifts the panels
// that sit where the thumbs go and hides the keyboard's help.
class TouchControls : public engine::Component {
 public:
  struct Lift {
    engine::Ref<engine::RectTransform> rect;
    engine::Vector2 anchor;  // its anchor (both corners) while the pads show
  };

  engine::Ref<engine::GameObject> pads;
  engine::Ref<engine::GameObject> keyHint;  // the keyboard's help, hidden with the pads shown
  std::vector<Lift> lifts;

  bool shown() const { return shown_; }
  // Shows the pads and lifts the panels (the first touch does it).
  void Show();

 protected:
  void Update() override;

 private:
  bool shown_ = false;
};

}  // namespace content
