#pragma once

#include <tuple>

#include "engine/core/Record.h"
#include "engine/physics/JointSpring.h"

namespace game {

// The three values of a suspension spring, as catalog data.
struct Joint {
  float spring = 35000.0F;      // N/m
  float damper = 4500.0F;       // N·s/m
  float targetPosition = 0.5F;  // 0 fully extended … 1 compressed

  Joint() = default;
  explicit Joint(const engine::JointSpring& source);
  engine::JointSpring Get() const;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("spring", &Joint::spring),
                      engine::Field("damper", &Joint::damper),
                      engine::Field("targetPosition", &Joint::targetPosition)};
  }
  bool operator==(const Joint&) const = default;
};

}  // namespace game
