#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "game/car/WheelConjunct.h"
#include "game/data/DriveMode.h"
#include "kit/Wheel.h"

namespace game {

// One per car: drives all of its wheel visuals at once and sets suspension travel and the
// driven axle on its four kit wheels.
class WheelManager : public engine::Component {
 public:
  // The car's four kit wheels.
  struct Wheels {
    engine::Ref<kit::Wheel> frontLeft;
    engine::Ref<kit::Wheel> frontRight;
    engine::Ref<kit::Wheel> rearLeft;
    engine::Ref<kit::Wheel> rearRight;
  };

  static constexpr float kMinSuspension = 0.015F;  // m
  static constexpr float kMaxSuspension = 2.0F;    // m

  DriveMode driveMode = DriveMode::FWD;            // last set
  std::vector<engine::Ref<WheelConjunct>> wheels;  // visuals; empty entries are skipped
  Wheels m_Wheels;                                 // NOLINT(readability-identifier-naming)
  int model = 0;                                   // rim model last applied
  float size = 0.0F;                               // editor value; nothing reads it

  void SetModel(int a);
  void SetColor(engine::Color a);
  void SetMetalness(float a);
  void SetSize(float a);
  // Suspension travel, clamped to 0.015..2 m, on the colliders of the four kit wheels.
  void SetSuspension(float suspension);
  // Front wheels driven for FWD and AWD, rear ones for RWD and AWD. The car controller reads
  // the flags when it initialises.
  void SetDriveMode(DriveMode mode);

 private:
  std::vector<kit::Wheel*> KitWheels() const;
};

}  // namespace game
