#pragma once

#include "engine/core/Ref.h"
#include "engine/render/LensFlare.h"
#include "game/car/CarLight.h"

namespace game {

// A car light with a lens flare; `size` takes the flare's brightness when the light starts.
class CarLight_Flare : public CarLight {  // NOLINT(readability-identifier-naming)
 public:
  engine::Ref<engine::LensFlare> flare;
  float size = 1.0F;

 protected:
  void Start() override;
};

}  // namespace game
