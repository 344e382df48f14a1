#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "kit/CarController.h"
#include "kit/InputModel.h"
#include "kit/StandardCar.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PhysicsTime.h"

namespace kit_tests {

// A headless engine with a large flat ground and helpers to drive the kit's standard car.
class KitTest : public testing_support::EngineTest {
 protected:
  KitTest() {
    kit::InputModel::Reset();
    // 1 km square: room for 15 s at full throttle from the middle.
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
    ground.AddComponent<engine::BoxCollider>().size = engine::Vector3{1000.0F, 1.0F, 1000.0F};
  }
  ~KitTest() override { kit::InputModel::Reset(); }

  // A standard car standing at `position`, facing `heading` degrees, driven by the test
  // through its input() rather than the player's controls.
  kit::CarController& SpawnCar(engine::Vector3 position = {}, float heading = 0.0F) {
    engine::GameObject& root = kit::BuildStandardCar();
    root.transform().SetPositionAndRotation(position,
                                            engine::Quaternion::Euler(0.0F, heading, 0.0F));
    auto& car = *root.GetComponent<kit::CarController>();
    car.playerControlled = false;
    return car;
  }

  static std::int64_t PhysicsSteps() { return testing_support::PhysicsSteps(); }

  // Steps frames until `seconds` of physics have run, calling `each` after every frame.
  void RunPhysics(float seconds, const std::function<void()>& each = {}) {
    const std::int64_t target =
        PhysicsSteps() +
        static_cast<std::int64_t>(std::lround(seconds / engine::Time::fixedDeltaTime()));
    while (PhysicsSteps() < target) {
      Step();
      if (each) each();
    }
  }

  // Runs until `done` holds or `limit` seconds of physics have passed; the physics time taken.
  float RunUntil(float limit, const std::function<bool()>& done) {
    return testing_support::RunPhysicsUntil(limit, done, [this] { Step(); });
  }

  // Full throttle in a straight line until `kmh`, with the steering held at zero.
  void AccelerateTo(kit::CarController& car, float kmh) {
    car.input() = kit::VehicleInput{0.0F, 1.0F, false, false};
    const float taken = RunUntil(30.0F, [&] { return car.speedPerHour() >= kmh; });
    ASSERT_LT(taken, 30.0F) << "never reached " << kmh << " km/h";
  }

  static float SidewaysSlip(const kit::Wheel& wheel) {
    engine::WheelHit hit;
    return wheel.collider()->GetGroundHit(hit) ? std::fabs(hit.sidewaysSlip) : 0.0F;
  }

  static float RearSideways(const kit::CarController& car) {
    return std::max(SidewaysSlip(*car.wheels[2]), SidewaysSlip(*car.wheels[3]));
  }

  // Heading change since `from`, degrees, positive to the right.
  static float TurnedFrom(const kit::CarController& car, engine::Vector3 from) {
    return engine::Vector3::SignedAngle(from, car.transform().forward(), engine::Vector3::Up());
  }
};

}  // namespace kit_tests
