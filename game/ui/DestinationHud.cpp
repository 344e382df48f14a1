/*
 * Shows the driver where the GPS leads by turning the finder's two end points into a name, a
 * distance and an arrow angle. LateUpdate reads both ends afresh, switches the panel when its
 * state differs, and stops there unless the GPS is on with both ends present. Distance and bearing
 * are measured on the ground plane, so height differences don't count.
 */
#include "game/ui/DestinationHud.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"

namespace game {

std::string DestinationHud::FormatDistance(float metres) {
  if (!std::isfinite(metres) || metres < 0.0F) metres = 0.0F;
  const long tens = std::lround(metres / 10.0F);
  char text[32];
  // Choosing the unit from the rounded tens keeps "1000 m" from appearing: 994 gives 99 tens and
  // "990 m", while 996 gives 100 tens and "1,0 km".
  if (tens < 100) {
    std::snprintf(text, sizeof text, "%ld m", tens * 10);
  } else {
    // Portuguese writes the decimal comma.
    const long tenths = std::lround(metres / 100.0F);
    std::snprintf(text, sizeof text, "%ld,%ld km", tenths / 10, tenths % 10);
  }
  return text;
}

float DestinationHud::BearingDegrees(engine::Vector3 from, engine::Vector3 forward,
                                     engine::Vector3 to) {
  const engine::Vector3 d = to - from;
  if (d.x == 0.0F && d.z == 0.0F) return 0.0F;
  // Headings about the up axis, 0 along +z, +90 along +x (to the right of +z).
  float bearing = (std::atan2(d.x, d.z) - std::atan2(forward.x, forward.z)) * engine::kRad2Deg;
  // Each heading lies within ±180, so one correction is enough: heading 170 with the goal at -170
  // gives -340, which becomes 20, a slight right.
  if (bearing > 180.0F) bearing -= 360.0F;
  if (bearing <= -180.0F) bearing += 360.0F;
  return bearing;
}

void DestinationHud::LateUpdate() {
  const GPS* finder = gps.Get();
  const engine::Transform* car = finder != nullptr ? finder->origemT.Get() : nullptr;
  const engine::Transform* goal = finder != nullptr ? finder->destinoT.Get() : nullptr;
  const bool on = finder != nullptr && finder->gpsAtivado && car != nullptr && goal != nullptr;
  engine::GameObject* shown = panel.Get();
  if (shown != nullptr && shown->activeSelf() != on) shown->SetActive(on);
  if (!on) return;
  const engine::Vector3 from = car->position();
  const engine::Vector3 to = goal->position();
  if (engine::Text* label = nameLabel.Get()) {
    const GpsDestination* naming = destination.Get();
    label->text() = naming != nullptr ? naming->CurrentName() : std::string();
  }
  if (engine::Text* label = distanceLabel.Get()) {
    label->text() = FormatDistance(std::hypot(to.x - from.x, to.z - from.z));
  }
  if (engine::RectTransform* pointer = arrow.Get()) {
    // Turning clockwise on screen is a negative angle about the screen axis.
    pointer->SetLocalRotation(
        engine::Quaternion::Euler(0.0F, 0.0F, -BearingDegrees(from, car->forward(), to)));
  }
}

}  // namespace game
