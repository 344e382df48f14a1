#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

// A view cone from a transform's position along its forward direction.
class AIFov {
 public:
  float fovAngle = 60.0F;                    // degrees allowed on each side of forward
  float maxDistance = 100.0F;                // m
  engine::Ref<engine::Transform> reference;  // where the cone starts and looks

  AIFov() = default;
  explicit AIFov(engine::Transform& from) : reference(from) {}

  // Whether `target` is within maxDistance and less than fovAngle off the forward direction.
  // False without a reference.
  bool TargetOnFov(const engine::Transform& target) const;
};

}  // namespace game
