#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace engine {
class WheelCollider;
}

namespace kit {

// One wheel of a kit vehicle: how the car uses it (steering share, drive, brakes) and its
// wheel collider. The car controller sets torque and steer on the collider every physics
// step; the wheel poses its visual from the collider every frame.
class Wheel : public engine::Component {
 public:
  float SteerPercent = 0.0F;             // share of the car's steering angle; 1 full, < 0 opposite
  bool DriveWheel = false;               // takes engine torque (read when the car initialises)
  float MaxBrakeTorque = 1000.0F;        // N·m at full brake
  bool HandBrakeWheel = false;           // locked by the handbrake
  float MaxVisualDamageAngle = 5.0F;     // degrees a crash can bend the visual wheel
  float AntiRollBar = 0.0F;              // N per unit of travel difference across the axle
  float MaxSuspensionWheelAngle = 0.0F;  // degrees of visual camber at full compression
  bool DependentSuspension = false;      // visual tilts with the axle (solid axle)
  engine::Ref<engine::WheelCollider> wheelCollider;  // the collider used; empty: this object's
  engine::Ref<engine::Transform> visual;             // posed from the collider every frame

  // The collider this wheel drives: `wheelCollider`, else the one on its own object.
  engine::WheelCollider* collider() const;
  // Sets the collider's forward and sideways friction curves (the wheel's tyre).
  void SetFriction(const engine::WheelFrictionCurve& forward,
                   const engine::WheelFrictionCurve& sideways);
  // Suspension compression from the last physics step, 0 fully extended … 1 fully
  // compressed; 0 in the air.
  float compression() const;

  // Bends the visual wheel by `share` (0..1) of MaxVisualDamageAngle more, up to the maximum.
  void AddVisualDamage(float share);
  float visualDamageAngle() const { return damageAngle_; }  // degrees
  void RepairVisualDamage() { damageAngle_ = 0.0F; }

  // The other wheel of the same axle (set by the car controller when it initialises).
  void SetAxlePartner(Wheel* partner) { partner_.Reset(partner); }
  Wheel* axlePartner() const { return partner_.Get(); }
  // +1 for a wheel right of its vehicle's centre line, −1 left.
  float side() const;

  // Places the visual at the collider's pose, with camber and crash damage.
  void UpdateVisual();

 protected:
  void LateUpdate() override;

 private:
  float damageAngle_ = 0.0F;  // degrees
  engine::Ref<Wheel> partner_;
  mutable engine::Ref<engine::WheelCollider> own_;  // the collider on this object, once found
};

}  // namespace kit
