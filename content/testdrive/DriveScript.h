#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kit {
class VehicleController;
}
namespace game {
class PauseUI;
}

namespace content {

// A scripted drive for pictures and demos of the test track, chosen by name:
// "drift" accelerates for 4.5 s and pulls a handbrake turn at full lock for 1.2 s;
// "speed" holds full throttle down the road; "pause" drives for 2 s, then pauses; "crash"
// holds full throttle into the wall the scene sets across the road for it; "dent" does the
// same, then backs away from it so the camera sees the car's front.
// While a script runs the car takes its controls from here, not from the player.
class DriveScript : public engine::Component {
 public:
  engine::Ref<kit::VehicleController> vehicle;
  engine::Ref<game::PauseUI> pause;
  std::string script;

  // The script named in $CORVANTEL_TESTDRIVE_SCRIPT, empty when unset.
  static std::string FromEnvironment();

 protected:
  void Start() override;
  void Update() override;

 private:
  float startTime_ = 0.0F;  // real seconds
  bool paused_ = false;
};

}  // namespace content
