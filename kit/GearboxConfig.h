#pragma once

#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/Record.h"

namespace kit {

// Gear ratios and shift points of a car's gearbox.
struct GearboxConfig {
  bool automatic = true;                                                   // shifts by itself
  std::vector<float> gearRatios = {3.4F, 2.1F, 1.45F, 1.1F, 0.9F, 0.76F};  // forward gears
  float reverseRatio = 3.2F;
  float finalDrive = 3.6F;
  float shiftUpRpm = 6000.0F;    // rpm
  float shiftDownRpm = 2600.0F;  // rpm
  float shiftTime = 0.2F;        // s without drive while a shift is under way

  int gearCount() const { return static_cast<int>(gearRatios.size()); }
  // Ratio of a gear (1..gearCount forward, negative for reverse); 0 for neutral or a gear
  // the box does not have.
  float Ratio(int gear) const;
  // Puts every field that no gearbox could have back to its default, one log line each,
  // naming `user`. Returns the number of fields reset.
  int Validate(std::string_view user);

  static constexpr auto Fields() {
    return std::tuple{engine::Field("automatic", &GearboxConfig::automatic),
                      engine::Field("gearRatios", &GearboxConfig::gearRatios),
                      engine::Field("reverseRatio", &GearboxConfig::reverseRatio),
                      engine::Field("finalDrive", &GearboxConfig::finalDrive),
                      engine::Field("shiftUpRpm", &GearboxConfig::shiftUpRpm),
                      engine::Field("shiftDownRpm", &GearboxConfig::shiftDownRpm),
                      engine::Field("shiftTime", &GearboxConfig::shiftTime)};
  }
};

}  // namespace kit
