#pragma once

#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"
#include "game/gameplay/PursuitDriver.h"

namespace engine {
class Rigidbody;
}

namespace game {

// The simpler police driver: chases a body set in the scene, aiming at a point led ahead of it
// by its velocity, slowing for sharp turns; it keeps looking every frame and gives up when it
// loses sight of the target.
class CopAiControl : public PursuitDriver {
 public:
  engine::Ref<engine::Rigidbody> TargetRB;  // the body chased
  engine::Vector3 TurnPredictionPoint;      // world, where the target will turn

  void ForwardMove();
  void UpdateHit();

 protected:
  // Nothing of its own at start-up: the shared one gives it its settings and ray start.
  void Update() override;
};

}  // namespace game
