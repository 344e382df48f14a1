#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "kit/EngineConfig.h"
#include "kit/GearboxConfig.h"
#include "kit/SteerConfig.h"
#include "kit/VehicleController.h"
#include "kit/Wheel.h"

namespace engine {
class WheelCollider;
}

namespace kit {

class Trailer;

// A four-wheeled car: engine, gearbox and steering driven from its controls each physics
// step through its wheels' colliders. The configurations are shared objects (one per tier);
// the wheel settings and driven flags are read by Initialize, which runs when the car is
// created and again whenever a set-up changes.
class CarController : public VehicleController {
 public:
  std::shared_ptr<EngineConfig> engineConfig;    // shared with every car of the same tier
  std::shared_ptr<GearboxConfig> gearboxConfig;  // shared
  std::shared_ptr<SteerConfig> steerConfig;      // shared
  // Front-left, front-right, rear-left, rear-right (more wheels follow in axle pairs).
  // Empty: Initialize collects the wheels below the car.
  std::vector<engine::Ref<Wheel>> wheels;
  engine::Ref<engine::Transform> centerOfMass;   // marker; its position becomes the body's
  std::uint32_t trailerConnectorMask = 0;        // layers TryConnectTrailer looks at
  engine::Vector3 trailerConnectorPosition;      // local, m: the tow hitch
  float steeringWheelMaxAngle = 450.0F;          // degrees the steering wheel turns at full lock
  engine::Ref<engine::Transform> steeringWheel;  // turned with the steering
  engine::Ref<engine::GameObject> engineDamage;  // shown once the engine is damaged
  float handbrakeTorque = 4000.0F;               // N·m on each handbrake wheel
  // 0 off … 1 full: drive torque is held to what each tyre can pass on top of the grip its
  // sideways slip already uses, and cut further on a wheel spinning past that.
  float tractionControl = 1.0F;
  // 0 off … 1 full: brake torque on each wheel is held just below the tyre's grip peak (on
  // top of its sideways slip), so the wheels keep turning and the car steers while braking.
  // As the limit follows each wheel's load, it also balances the brakes front to rear.
  float antiLock = 1.0F;
  // 1/s: yaw rate beyond what the steering asks for (a car rotating more than its front
  // wheels point, or against them) is damped at this rate, so a slide is caught by centring
  // or countersteering alike. It is off while the handbrake is held and comes back over
  // `stabilityReturnTime` after it is released, so a handbrake drift carries on a moment.
  float stabilityAssist = 3.0F;
  float stabilityReturnTime = 0.6F;  // s

  // Reads the wheels, their driven and handbrake flags, the centre-of-mass marker and the
  // configurations; missing configurations get the kit's defaults. Safe to run again.
  void Initialize();
  bool initialized() const { return initialized_; }

  // Current gear: 1… forward, −1 reverse.
  int currentGear() const { return gear_; }
  float engineRpm() const { return rpm_; }
  // Steering angle of a fully steered wheel this step, degrees (positive right).
  float steerAngle() const { return steerAngle_; }
  // Manual shifts (an automatic box shifts by itself as well).
  void ShiftUp();
  void ShiftDown();
  // Number of wheels that were driven when the car last initialised.
  int drivenWheelCount() const;

  // The connected trailer, empty when none.
  Trailer* trailer() const { return trailer_.Get(); }
  void ConnectTrailer(Trailer& trailer);
  void DisconnectTrailer();
  // Connects the first trailer whose connector lies within `radius` (m) of the hitch, on the
  // layers of `trailerConnectorMask`. True when one was connected.
  bool TryConnectTrailer(float radius = 1.0F);
  engine::Vector3 trailerConnectorWorld() const;

  // Copies the authoring settings (name, wheels, marker, views, camera and hitch points,
  // steering wheel, configurations, damage object) from another car controller.
  void CopySettingsFrom(const CarController& other);

  void Reset() override;

 protected:
  void OnCreate() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  struct WheelState {
    engine::Ref<Wheel> wheel;
    bool driven = false;
    bool handbrake = false;
    float traction = 1.0F;  // share of the drive torque the traction control lets through
  };

  // Validates a configuration the first time the car meets it (Initialize, or one swapped in
  // since), so a tier with an impossible value drives on its defaults instead.
  void CheckConfigs();
  void Steer(float dt, float speedKmh);
  float UpdateGearbox(float dt, float forwardSpeed, float planarSpeed, float throttle,
                      float& brake);
  void UpdateRpm(float forwardSpeed);
  void ApplyWheelTorques(float dt, float drive, float brake, bool handbrake, float speedKmh);
  static void UpdateTraction(WheelState& state, const engine::WheelCollider& collider, float torque,
                             float strength, float dt);
  float LimitToGrip(const engine::WheelCollider& collider, float torque) const;
  float LimitBrake(const engine::WheelCollider& collider, float torque) const;
  void ApplyAntiRoll();
  void AssistStability(float dt, float forwardSpeed);
  void PullTrailer();
  void ResetTrailer();

  std::vector<WheelState> states_;
  std::shared_ptr<EngineConfig> checkedEngine_;  // the configurations last validated
  std::shared_ptr<GearboxConfig> checkedGearbox_;
  std::shared_ptr<SteerConfig> checkedSteer_;
  int gear_ = 1;
  float rpm_ = 0.0F;
  float roadRpm_ = 0.0F;  // engine rpm the road speed gives; the box shifts on it
  float steerAngle_ = 0.0F;
  float shiftTimer_ = 0.0F;
  float stabilityShare_ = 1.0F;  // 0 … 1, how far the stability assist is back in
  float wheelbase_ = 2.5F;       // m between the first and the last axle
  bool initialized_ = false;
  engine::Ref<Trailer> trailer_;
  engine::Ref<engine::Transform> steeringWheelRestOf_;  // which object the rest pose is of
  engine::Quaternion steeringWheelRest_;
};

}  // namespace kit
