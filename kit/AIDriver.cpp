/*
 * Ties an AI driver to the vehicle found on its object or above and serves its settings. Start
 * registers the driver with that vehicle, which then reads Outputs, and OnDestroy undoes the link.
 * The speed getters go through Settings, which hands out a validated copy.
 */
#include "kit/AIDriver.h"

#include "engine/core/GameObject.h"
#include "kit/CarController.h"
#include "kit/SpeedUnit.h"
#include "kit/VehicleController.h"

namespace kit {

CarController* AIDriver::car() const {
  return dynamic_cast<CarController*>(vehicle_.Get());
}

namespace {
SpeedUnit UnitOf(const VehicleController* vehicle) {
  return vehicle != nullptr ? vehicle->speedUnit : SpeedUnit::kKilometresPerHour;
}
}  // namespace

float AIDriver::MinSpeedPerHour() const {
  return SpeedPerHour(MinSpeed(), UnitOf(vehicle()));
}

float AIDriver::MaxSpeedPerHour() const {
  return SpeedPerHour(MaxSpeed(), UnitOf(vehicle()));
}

VehicleInput AIDriver::Outputs() const {
  return VehicleInput{steering, throttle, handbrake, false};
}

void AIDriver::Start() {
  vehicle_.Reset(gameObject().GetComponentInParent<VehicleController>());
  if (VehicleController* driven = vehicle_.Get()) driven->SetAIDriver(this);
}

void AIDriver::OnDestroy() {
  VehicleController* driven = vehicle_.Get();
  // Another driver may have attached since, and its link must survive this one's end.
  if (driven != nullptr && driven->aiDriver() == this) driven->SetAIDriver(nullptr);
}

const AISettings& AIDriver::Settings() const {
  static const AISettings kDefaults;
  if (!settings) return kDefaults;
  // The asset is shared and read-only: a checked copy is kept per driver, made again when
  // another asset is set.
  if (settings != checkedOf_) {
    checked_ = *settings;
    checked_.Validate(gameObject().name);
    // Holding the pointer keeps the asset alive, so a later one cannot reuse its address and skip
    // the check.
    checkedOf_ = settings;
  }
  return checked_;
}

}  // namespace kit
