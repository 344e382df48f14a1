#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"

namespace engine {

// A glare drawn over the view where its object's position is visible (car head lights).
class LensFlare : public Component {
 public:
  LensFlare();
  ~LensFlare() override;

  float brightness = 1.0F;  // scale of the glare
  Color color = Color::White();
  float fadeSpeed = 3.0F;  // per second, fading in and out when hidden or shown
};

}  // namespace engine
