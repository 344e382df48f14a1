#pragma once

#include "engine/core/math/Vector3.h"

namespace game {

// One breadcrumb of the chased car's path.
struct Track {
  engine::Vector3 pos;  // world, m
  float speed = 0.0F;   // m/s to drive at while heading for it
};

}  // namespace game
