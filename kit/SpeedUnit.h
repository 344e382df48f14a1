#pragma once

namespace kit {

// How a vehicle reports its speed per hour.
enum class SpeedUnit { kKilometresPerHour = 0, kMilesPerHour = 1 };

}  // namespace kit
