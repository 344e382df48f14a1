#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// The one on-screen button every place offers when the car is inside it: the place's title and
// icon, and a click that enters it. Shown and filled by the place the car is in.
class BlipInteractionButton : public engine::Component {
 public:
  engine::Ref<engine::Text> title;     // the place's title
  engine::Ref<engine::Image> icon;     // the place's icon
  engine::Ref<engine::Button> button;  // enters the place
};

}  // namespace game
