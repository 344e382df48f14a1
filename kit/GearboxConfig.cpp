/*
 * Looks up gear ratios, with forward gear 1 at index 0.
 */
#include "kit/GearboxConfig.h"

namespace kit {

float GearboxConfig::Ratio(int gear) const {
  if (gear < 0) return reverseRatio;
  if (gear == 0 || gear > gearCount()) return 0.0F;
  return gearRatios[static_cast<std::size_t>(gear - 1)];
}

}  // namespace kit
