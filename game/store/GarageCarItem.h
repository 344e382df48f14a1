#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// One row of the garage list: the car's icon and name; the button puts it on the stand.
class GarageCarItem : public engine::Component {
 public:
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Button> button;
};

}  // namespace game
