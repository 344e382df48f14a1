#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "kit/VehicleController.h"
#include "kit/Wheel.h"

namespace engine {
class WheelCollider;
}

namespace kit {

// A two-wheeled vehicle: the rear wheel drives, the front wheel steers, and a balance control
// keeps it upright until it crashes (by leaning too far, a hard hit, or Crash()).
class BikeController : public VehicleController {
 public:
  engine::Ref<Wheel> frontWheel;
  engine::Ref<Wheel> rearWheel;
  float maxMotorTorque = 1000.0F;  // N·m on the rear wheel at full throttle
  float maxSteerAngle = 30.0F;     // degrees
  float steerSpeed = 120.0F;       // degrees per second
  float balanceRate = 25.0F;       // 1/s: share of the lean taken out per second (50: all of it)
  float crashAngle = 70.0F;        // degrees of lean at which it falls over
  float crashImpactSpeed = 8.0F;   // m/s of impact that throws the rider off
  engine::Event<> onCrash;         // raised once per crash

  engine::WheelCollider* rearWheelCollider() const;
  bool crashed() const { return crashed_; }
  // Makes the vehicle crash now: the balance and the controls stop until Reset.
  void Crash();
  // Lean from upright about the vehicle's forward axis, degrees (positive to the right).
  float leanAngle() const;
  void Reset() override;

  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  void FixedUpdate() override;

 private:
  void Balance();
  float steerAngle_ = 0.0F;
  bool crashed_ = false;
};

}  // namespace kit
