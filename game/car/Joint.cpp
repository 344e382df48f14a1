/*
 * Copies spring, damper and target position unchanged between a catalog record and the engine's
 * spring.
 */
#include "game/car/Joint.h"

namespace game {

Joint::Joint(const engine::JointSpring& source)
    : spring(source.spring), damper(source.damper), targetPosition(source.targetPosition) {}

engine::JointSpring Joint::Get() const {
  return engine::JointSpring{spring, damper, targetPosition};
}

}  // namespace game
