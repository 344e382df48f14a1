#pragma once

#include <cstdint>

namespace engine {

// Frame timing of the current engine. Inside FixedUpdate, deltaTime is the fixed step.
class Time {
 public:
  static float deltaTime();          // scaled seconds of this frame
  static float unscaledDeltaTime();  // real seconds of this frame, clamped
  static float time();               // scaled seconds since start
  static float unscaledTime();       // real seconds since start
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  static float fixedTime();          // scaled seconds at the last fixed step
  static float& fixedDeltaTime();    // seconds per fixed step (0.02)
  static float& timeScale();         // 1 normal, 0 paused
  static float& maximumDeltaTime();  // longest frame taken into account, seconds
  static std::int64_t frameCount();
  static bool inFixedTimeStep();
  // Where the frame lies between the last two fixed steps, 0..1 (for rendering).
  static float fixedInterpolation();

  static void Reset();

 private:
  friend class Engine;
  struct State {
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float deltaTime = 0.0F;
    float unscaledDeltaTime = 0.0F;
    float fixedDeltaTime = 0.02F;
    float timeScale = 1.0F;
    float maximumDeltaTime = 1.0F / 3.0F;
    float fixedInterpolation = 0.0F;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
  };
  static State& state();
};

}  // namespace engine
