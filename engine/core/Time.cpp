/*
 * Answers time queries from one shared State, without locking. During a fixed step, deltaTime and
 * time switch to the fixed clock, while the unscaled and double getters do not.
 */
#include "engine/core/Time.h"

namespace engine {

Time::State& Time::state() {
  static State s;
  return s;
}

float Time::deltaTime() {
  const State& s = state();
  return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() {
  return state().unscaledDeltaTime;
}
float Time::time() {
  const State& s = state();
  return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}
float Time::unscaledTime() {
  return static_cast<float>(state().unscaledTime);
}
double Time::timeAsDouble() {
  // Stays on the frame clock even in a fixed step, so deadlines of Seconds waits keep one time
  // base.
  return state().time;
}
double Time::unscaledTimeAsDouble() {
  return state().unscaledTime;
}
float Time::fixedTime() {
  return static_cast<float>(state().fixedTime);
}
float& Time::fixedDeltaTime() {
  return state().fixedDeltaTime;
}
float& Time::timeScale() {
  return state().timeScale;
}
float& Time::maximumDeltaTime() {
  return state().maximumDeltaTime;
}
std::int64_t Time::frameCount() {
  return state().frameCount;
}
bool Time::inFixedTimeStep() {
  return state().inFixedStep;
}
float Time::fixedInterpolation() {
  return state().fixedInterpolation;
}
void Time::Reset() {
  // Assigns in place, so references handed out by timeScale and its like stay valid but read
  // defaults again.
  state() = State{};
}

}  // namespace engine
