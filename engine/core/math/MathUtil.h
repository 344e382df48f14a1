#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// Scalar helpers shared by the whole game. Angles are in degrees unless a name says otherwise.
namespace engine {

inline constexpr float kPi = 3.14159265358979323846F;
inline constexpr float kDeg2Rad = kPi / 180.0F;
inline constexpr float kRad2Deg = 180.0F / kPi;
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline float Clamp(float value, float min, float max) {
  return std::min(std::max(value, min), max);
}
inline int Clamp(int value, int min, int max) {
  return std::min(std::max(value, min), max);
}
inline float Clamp01(float value) {
  return Clamp(value, 0.0F, 1.0F);
}

// Lerp clamps t to 0..1; LerpUnclamped extrapolates.
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}

// Where `value` lies between a and b, clamped to 0..1; 0 when a equals b.
inline float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0F;
  return Clamp01((value - a) / (b - a));
}

// t wrapped into 0..length (works for negative t too).
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0F, length);
}

// t bounced back and forth between 0 and length.
inline float PingPong(float t, float length) {
  const float r = Repeat(t, length * 2.0F);
  return length - std::fabs(r - length);
}

// Shortest signed difference from `current` to `target`, in -180..180.
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0F);
  if (delta > 180.0F) delta -= 360.0F;
  return delta;
}

// Interpolates angles the short way round 0/360.
inline float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// Like MoveTowards but for angles, taking the short way round.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// Smooth Hermite interpolation between from and to.
inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0F * t * t * t + 3.0F * t * t;
  return to * t + from * (1.0F - t);
}

// Critically damped spring towards target; `velocity` carries state between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);

// 1 for zero and positive values, -1 for negative ones.
inline float Sign(float value) {
  return value >= 0.0F ? 1.0F : -1.0F;
}

// Equal within a tolerance relative to the magnitudes involved.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) <
         std::max(1e-6F * std::max(std::fabs(a), std::fabs(b)), 8.0F * 1.17549435e-38F);
}

}  // namespace engine
