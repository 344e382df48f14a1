#pragma once

namespace engine {

// A suspension spring: force = spring × (compression − target) + damper × compression speed.
struct JointSpring {
  float spring = 35000.0F;      // N/m
  float damper = 4500.0F;       // N·s/m
  float targetPosition = 0.5F;  // rest point along the travel: 0 fully extended, 1 compressed
};

}  // namespace engine
