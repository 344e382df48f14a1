#pragma once

namespace engine {

// Tyre grip against slip: rises smoothly from 0 to the extremum, then eases to the asymptote
// and stays there. Values are multiples of the wheel's normal load; `stiffness` scales them.
struct WheelFrictionCurve {
  float extremumSlip = 0.4F;
  float extremumValue = 1.0F;
  float asymptoteSlip = 0.8F;
  float asymptoteValue = 0.5F;
  float stiffness = 1.0F;

  // Grip (before stiffness) for a slip of this size; the sign of `slip` is ignored.
  float Evaluate(float slip) const;
  // Default sideways curve (the forward default is the field defaults above).
  static WheelFrictionCurve Sideways() { return {0.2F, 1.0F, 0.5F, 0.75F, 1.0F}; }
};

}  // namespace engine
