#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace game {

// Keeps a camera (child of a pivot) in front of obstacles between the pivot and the place it
// wants to be, moving it in along its dolly line at once.
class CameraColision : public engine::Component {
 public:
  float minDistance = 1.0F;                     // m from the pivot
  float maxDistance = 4.0F;                     // m
  float distance = 0.0F;                        // m, current
  int mask = 0;                                 // layers that block the view
  engine::Vector3 dollyDir{0.0F, 0.0F, -1.0F};  // local, from the pivot
  engine::Vector3 desiredCameraPos;             // world
  engine::RaycastHit hit;                       // the last obstacle

  static constexpr float kHitShare = 0.9F;  // of the way to the obstacle

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace game
