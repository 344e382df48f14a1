#include "engine/physics/WheelFrictionCurve.h"

#include <cmath>

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
  const float s = std::fabs(slip);
  if (!std::isfinite(s)) return asymptoteValue;
  if (s >= asymptoteSlip && asymptoteSlip >= extremumSlip) return asymptoteValue;
  if (s <= extremumSlip) {
    if (extremumSlip <= 0.0F) return extremumValue;
    // A cubic whose slope falls to zero at the extremum, so the peak is smooth.
    const float t = s / extremumSlip;
    return extremumValue * (1.5F * t - 0.5F * t * t * t);
  }
  if (asymptoteSlip <= extremumSlip) return asymptoteValue;
  const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
  return extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0F - 2.0F * t);
}

}  // namespace engine
