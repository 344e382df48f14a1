#pragma once

#include "kit/AIDriver.h"

namespace engine {
class AudioSource;
}

namespace game {

// One civilian car of the traffic pool. The traffic system decides its outputs each frame (in
// pool order, so the drive repeats); the kit applies them at the next physics step. The car
// keeps where it is on the lane graph and the timers of its own conduct.
class TrafficCar : public kit::AIDriver {
 public:
  int from = -1;              // GPS node behind the car
  int to = -1;                // GPS node the car drives to
  int after = -1;             // GPS node after `to`, chosen ahead so the car sees its turn coming
  int heldJunction = -1;      // the junction the car may cross, −1 for none
  float stillTime = 0.0F;     // s standing (under 0.5 m/s) without a break
  float offRoadTime = 0.0F;   // s away from its lane or not upright
  float blockedTime = 0.0F;   // s held up by the player's car in front
  float hornCooldown = 0.0F;  // s until the horn may sound again
  int honks = 0;              // times it has sounded its horn
  bool metPlayer = false;     // has come within the meeting distance since it was placed
  bool placed = false;        // stands somewhere on the lanes (false: parked in the pool)
  bool quiet = false;         // its collisions no longer end the player's score run

  // Sounds the horn (a source on the car, when there is one) and counts it.
  void Honk();
};

}  // namespace game
