/*
 * Rounds the vehicle's speed and writes it with its unit once the frame's updates are done.
 */
#include "content/testdrive/SpeedLabel.h"

#include <cmath>
#include <string>

#include "engine/ui/Text.h"
#include "kit/VehicleController.h"

namespace content {

void SpeedLabel::LateUpdate() {
  if (!vehicle || !label) return;
  const int speed = static_cast<int>(std::lround(vehicle->speedPerHour()));
  const char* unit = vehicle->speedUnit == kit::SpeedUnit::kMilesPerHour ? " mph" : " km/h";
  std::string text = std::to_string(speed) + unit;
  // Equal text is not assigned again: 99.6 followed by 100.4 both round to 100.
  if (label->text() != text) label->text() = std::move(text);
}

}  // namespace content
