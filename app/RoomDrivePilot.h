#pragma once

#include <vector>

#include "app/KeyboardPilot.h"
#include "engine/core/math/Vector3.h"

namespace app {

// The scripted room drive (`--scene Gameplay --room-join`): the demo's own first leg, the GPS
// route from the spawn to the car shop, driven by the demo's keyboard pilot for a few seconds;
// then the car brakes and stands. Two players start on one spawn point, so the one whose id
// ends in an odd character sets off at once and the other a little later, behind it, and
// neither ends on top of the other. Call Frame before every frame.
class RoomDrivePilot {
 public:
  static constexpr float kLeaderStart = 0.5F;    // s after the car is there
  static constexpr float kFollowerStart = 2.5F;  // s, likewise
  static constexpr float kDriveSeconds = 3.5F;   // s along the route, then the brake

  void Frame();

 private:
  // The route to the car shop, as the demo takes it first; empty until the GPS has one.
  bool Route();

  KeyboardPilot pilot_;
  std::vector<engine::Vector3> path_;  // the route when the drive began
  engine::Vector3 goal_;               // the car shop
  float startTime_ = -1.0F;            // real s when the car was first there
  bool follows_ = false;               // sets off second
  bool released_ = false;              // the pilot's keys let go after the drive
};

}  // namespace app
