#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace testing_support {

// Physics steps taken so far by the current engine's world.
inline std::int64_t PhysicsSteps() {
  return engine::PhysicsWorld::Current().stepCount();
}

// Calls `step` (one frame) until `done` holds or `limit` seconds of physics have passed, and
// returns the physics time taken. Counting steps, not frames, keeps the figure independent of
// the frame rate.
inline float RunPhysicsUntil(float limit, const std::function<bool()>& done,
                             const std::function<void()>& step) {
  const std::int64_t start = PhysicsSteps();
  const auto elapsed = [&] {
    return static_cast<float>(PhysicsSteps() - start) * engine::Time::fixedDeltaTime();
  };
  while (elapsed() < limit && !done())
    step();
  return elapsed();
}

}  // namespace testing_support
