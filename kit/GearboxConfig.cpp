/*
 * Looks up the ratio for a signed gear number and repairs ratios and shift points that lie outside
 * usable bounds. A gear the box lacks gives 0 instead of reading past the list.
 */
#include "kit/GearboxConfig.h"

#include <string>

#include "kit/ConfigCheck.h"

namespace kit {

float GearboxConfig::Ratio(int gear) const {
  // Validate keeps the reverse ratio positive, so the direction shows only in the sign of the
  // gear.
  if (gear < 0) return reverseRatio;
  if (gear == 0 || gear > gearCount()) return 0.0F;
  // Gear 1 is entry 0, 3.4 in the default box.
  return gearRatios[static_cast<std::size_t>(gear - 1)];
}

}  // namespace kit

namespace kit {

int GearboxConfig::Validate(std::string_view user) {
  const GearboxConfig d;
  ConfigCheck check("Gearbox configuration of " + std::string(user));
  check.List("gearRatios", gearRatios, d.gearRatios, 1, 12, 0.0F, 20.0F);
  check.Range("reverseRatio", reverseRatio, d.reverseRatio, 0.0F, 20.0F, true);
  check.Range("finalDrive", finalDrive, d.finalDrive, 0.0F, 20.0F, true);
  check.Range("shiftUpRpm", shiftUpRpm, d.shiftUpRpm, 0.0F, 25000.0F, true);
  check.Range("shiftDownRpm", shiftDownRpm, d.shiftDownRpm, 0.0F, 25000.0F, true);
  check.Range("shiftTime", shiftTime, d.shiftTime, 0.0F, 5.0F);
  if (!check.Relation(shiftDownRpm < shiftUpRpm, "shiftDownRpm and shiftUpRpm",
                      "shiftDownRpm < shiftUpRpm")) {
    shiftDownRpm = d.shiftDownRpm;
    shiftUpRpm = d.shiftUpRpm;
  }
  return check.resets();
}

}  // namespace kit
