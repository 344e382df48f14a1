#pragma once

namespace kit {

// How a vehicle reports its speed per hour.
enum class SpeedUnit { kKilometresPerHour = 0, kMilesPerHour = 1 };

// The kit works in metres per second (physics, the AI settings); the game's settings and
// read-outs are per hour in the car's unit. Speeds cross between the two only through these.
constexpr float kKilometresPerHourInMetresPerSecond = 3.6F;
constexpr float kMilesPerHourInMetresPerSecond = 2.2369363F;

constexpr float PerHourFactor(SpeedUnit unit) {
  return unit == SpeedUnit::kMilesPerHour ? kMilesPerHourInMetresPerSecond
                                          : kKilometresPerHourInMetresPerSecond;
}
// m/s to km/h or mph.
constexpr float SpeedPerHour(float metresPerSecond, SpeedUnit unit) {
  return metresPerSecond * PerHourFactor(unit);
}
// km/h or mph to m/s.
constexpr float MetresPerSecond(float perHour, SpeedUnit unit) {
  return perHour / PerHourFactor(unit);
}

}  // namespace kit
