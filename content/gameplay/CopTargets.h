#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "kit/PlayerInitializer.h"

namespace game {
class CopAiControl;
}

namespace content {

// Told of each new player car by the target manager: the interceptors, whose target body is
// theirs to be given, chase its body from then on.
class CopTargets : public kit::PlayerInitializer {
 public:
  std::vector<engine::Ref<game::CopAiControl>> police;

  bool Initialize(engine::Ref<kit::VehicleController> target) override;
};

}  // namespace content
