#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "kit/AISettings.h"
#include "kit/VehicleInput.h"

namespace kit {

class CarController;
class VehicleController;

// Base of the AI drivers. A driver decides its three outputs during the frame; the vehicle it
// drives (the car controller on the same object, found at start) takes them at its next
// physics step.
class AIDriver : public engine::Component {
 public:
  std::shared_ptr<const AISettings> settings;  // the AI settings asset; empty: kit defaults
  float steering = 0.0F;                       // −1 left … 1 right
  float throttle = 0.0F;  // throttle when positive, brake then reverse when negative, −1 … 1
  bool handbrake = false;

  // The vehicle driven, found at start on this object or above it.
  VehicleController* vehicle() const { return vehicle_.Get(); }
  // The same vehicle as a car, empty when it is not one.
  CarController* car() const;

  // The settings, through the asset or the kit defaults. Speeds in m/s.
  float MinSpeed() const { return Settings().minSpeed; }
  float MaxSpeed() const { return Settings().maxSpeed; }
  // The same speeds per hour in the driven vehicle's unit (km/h without a vehicle), to set
  // beside the game's settings and the vehicle's speedPerHour().
  float MinSpeedPerHour() const;
  float MaxSpeedPerHour() const;
  float StuckWaitTime() const { return Settings().stuckWaitTime; }
  float ReversingTime() const { return Settings().reversingTime; }
  float ResetWindow() const { return Settings().resetWindow; }
  float TargetPointOffset() const { return Settings().targetPointOffset; }
  float TargetPointSpeedFactor() const { return Settings().targetPointSpeedFactor; }
  float TurnPredictionOffset() const { return Settings().turnPredictionOffset; }
  float TurnPredictionSpeedFactor() const { return Settings().turnPredictionSpeedFactor; }
  float LookAngleSpeedFactor() const { return Settings().lookAngleSpeedFactor; }
  float SteerMultiplier() const { return Settings().steerMultiplier; }

  // The outputs as vehicle controls (the vehicle calls this at each physics step).
  VehicleInput Outputs() const;

 protected:
  // Finds the vehicle and attaches to it; drivers that override Start call this first.
  void Start() override;
  void OnDestroy() override;

 private:
  const AISettings& Settings() const;
  engine::Ref<VehicleController> vehicle_;
  mutable std::shared_ptr<const AISettings> checkedOf_;  // the asset checked_ was copied from
  mutable AISettings checked_;                           // its validated base fields
};

}  // namespace kit
