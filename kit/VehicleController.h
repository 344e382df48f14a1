#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Bounds.h"
#include "kit/SpeedUnit.h"
#include "kit/VehicleInput.h"

namespace engine {
class Rigidbody;
}

namespace kit {

class AIDriver;

// Base of every drivable vehicle: its name and camera points, its speed readings, its reset,
// and where its controls come from. Sits on the object that carries the vehicle's Rigidbody.
class VehicleController : public engine::Component {
 public:
  std::string vehicleName;
  std::vector<engine::Ref<engine::Transform>> baseViews;  // camera view points around it
  engine::Vector3 firstPersonCameraPosition;              // local, m
  SpeedUnit speedUnit = SpeedUnit::kKilometresPerHour;
  // Reads the kit's input model when no AI driver is attached.
  bool playerControlled = true;
  float resetHeight = 0.5F;  // m the vehicle is lifted by Reset

  // The controls used at the next physics step. An attached AI driver or the input model
  // overwrites them then; with neither, whatever is written here is used.
  VehicleInput& input() { return input_; }
  const VehicleInput& input() const { return input_; }

  engine::Rigidbody* rigidbody() const;
  // Magnitude of the velocity, units per second.
  float currentSpeed() const;
  // Speed in km/h, or mph with SpeedUnit::kMilesPerHour.
  float speedPerHour() const;
  // Signed angle in degrees about the vehicle's up axis from its forward direction to its
  // velocity (positive to the right); 0 while standing.
  float velocityAngle() const;
  // World box around the vehicle's colliders.
  engine::Bounds bounds() const;
  // Stops the vehicle, lifts it by `resetHeight` and sets it upright, keeping its heading.
  virtual void Reset();

  // The AI driver whose outputs this vehicle takes, if any (AIDriver attaches itself).
  AIDriver* aiDriver() const { return driver_.Get(); }
  void SetAIDriver(AIDriver* driver);

 protected:
  // Holds the body out of the physics steps until the controller's Start (or its first
  // PullInput): at a low frame rate the spawn frame's fixed step runs before any Start, and
  // the vehicle must not take a step without its controller. Start always runs before the
  // next fixed step, whose FixedUpdate then comes before the physics step.
  void OnEnable() override;
  void Start() override;
  // Takes this step's controls from the AI driver or the input model, then clamps them;
  // non-finite values count as 0 (logged once per vehicle). The first call lets the body
  // into the simulation.
  void PullInput();

 private:
  VehicleInput Sanitised(VehicleInput in);
  void ReleaseBody();

  VehicleInput input_;
  bool nonFiniteLogged_ = false;
  bool holdingBody_ = false;  // this controller holds its body until its first step
  bool stepped_ = false;      // started or stepped: a later enable does not hold again
  engine::Ref<AIDriver> driver_;
  mutable engine::Ref<engine::Rigidbody> rigidbody_;
};

}  // namespace kit
