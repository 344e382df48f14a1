#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/navigation/GPS.h"
#include "game/navigation/GpsDestination.h"

namespace game {

// The driving interface's "where to": while the GPS is on, the destination's name, how far it
// is as the crow flies and an arrow turned towards it from the car's heading (up = straight
// ahead). Sits on an object that stays active; `panel` shows and hides.
class DestinationHud : public engine::Component {
 public:
  engine::Ref<GPS> gps;                      // its origin is the car, its destination the goal
  engine::Ref<GpsDestination> destination;   // names the goal
  engine::Ref<engine::GameObject> panel;     // shown exactly while the GPS is on
  engine::Ref<engine::Text> nameLabel;       // the street or place
  engine::Ref<engine::Text> distanceLabel;   // "850 m", "1,2 km"
  engine::Ref<engine::RectTransform> arrow;  // drawn pointing up

  // Metres as the label shows them: to the nearest 10 m below a kilometre, else kilometres
  // with one decimal after a comma.
  static std::string FormatDistance(float metres);
  // Degrees from the heading `forward` at `from` to `to` about the up axis, positive to the
  // right (clockwise seen from above), in −180 … 180; 0 when `to` is at `from`.
  static float BearingDegrees(engine::Vector3 from, engine::Vector3 forward, engine::Vector3 to);

 protected:
  void LateUpdate() override;
};

}  // namespace game
