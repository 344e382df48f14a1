/*
 * Checks wheel suspension, tyre slip, drive, braking and steering by running real physics steps on
 * cars built from engine components. One fixture lets a single car settle and then drives it
 * through torque, brake and steer values that the wheels keep until they are set again. The tests
 * step the world and read back body velocity, wheel rpm and ground hits. A second fixture builds a
 * row of cars, removes parts of them between steps and checks which bodies and wheel links remain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using engine::WheelCollider;
using engine::WheelFrictionCurve;
using engine::WheelHit;

// Multiply km/h by this to get m/s, divide m/s by it to get km/h: 100 * kKmh is about 27.8 m/s.
constexpr float kKmh = 1.0F / 3.6F;

TEST(PhysicsWheelFrictionCurve, RisesToExtremumThenEasesToAsymptote) {
  const WheelFrictionCurve c;  // 0.4 → 1.0, 0.8 → 0.5
  EXPECT_EQ(c.Evaluate(0.0F), 0.0F);
  EXPECT_NEAR(c.Evaluate(0.4F), 1.0F, 1e-6F);
  EXPECT_NEAR(c.Evaluate(0.8F), 0.5F, 1e-6F);
  EXPECT_NEAR(c.Evaluate(5.0F), 0.5F, 1e-6F);
  EXPECT_EQ(c.Evaluate(-0.3F), c.Evaluate(0.3F));
  float previous = 0.0F;
  // Twenty steps of 0.02 end on the peak at 0.4, and each must be strictly higher than the last.
  for (int i = 1; i <= 20; ++i) {
    const float s = 0.02F * static_cast<float>(i);
    EXPECT_GT(c.Evaluate(s), previous) << s;
    previous = c.Evaluate(s);
  }
  // Carries on from the peak value left in previous, from 0.42 to 0.8. Equal neighbours pass here,
  // but no sample may drop below the asymptote's 0.5.
  for (int i = 21; i <= 40; ++i) {
    const float s = 0.02F * static_cast<float>(i);
    EXPECT_LE(c.Evaluate(s), previous + 1e-6F) << s;
    EXPECT_GE(c.Evaluate(s), 0.5F - 1e-6F) << s;
    previous = c.Evaluate(s);
  }
}

// A 1200 kg box car on four wheel colliders, on flat ground, built straight from the engine
// components: front wheels 0 and 1 (left, right), rear 2 and 3.
class PhysicsWheelCar : public testing_support::EngineTest {
 protected:
  // The slab is 1 m thick and centred at -0.5, so its top face is y = 0 and heights in the tests
  // read as height above ground.
  void SetUp() override {
    GameObject& ground = GameObject::Create("Ground");
    ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
    ground.AddComponent<engine::BoxCollider>().size = {4000.0F, 1.0F, 4000.0F};

    GameObject& car = GameObject::Create("Car");
    car.transform().SetPosition({0.0F, 0.6F, 0.0F});
    auto& box = car.AddComponent<engine::BoxCollider>();
    box.center = {0.0F, 0.35F, 0.0F};
    box.size = {1.8F, 0.5F, 4.2F};
    body = &car.AddComponent<Rigidbody>();
    body->mass = 1200.0F;
    body->SetCenterOfMass({0.0F, 0.1F, 0.0F});
    // The order matters: Drive steers indices 0 and 1, while RearSideSlip and the handbrake test
    // use 2 and 3 as the rear.
    const std::array<Vector3, 4> at = {Vector3{-0.8F, 0.0F, 1.3F}, Vector3{0.8F, 0.0F, 1.3F},
                                       Vector3{-0.8F, 0.0F, -1.3F}, Vector3{0.8F, 0.0F, -1.3F}};
    for (std::size_t i = 0; i < at.size(); ++i) {
      GameObject& w = GameObject::Create("Wheel", &car.transform());
      w.transform().SetLocalPosition(at[i]);
      WheelCollider& wc = w.AddComponent<WheelCollider>();
      wc.radius = 0.35F;
      wc.suspensionDistance = 0.2F;
      wheels[i] = &wc;
    }
    StepSeconds(1.0);  // settle on the springs
  }

  float Speed() const { return body->velocity().magnitude(); }
  // Signed, unlike Speed: rolling backwards gives a negative value, and sideways or vertical
  // motion does not count.
  float ForwardSpeed() const { return Vector3::Dot(body->velocity(), body->transform().forward()); }
  // Overwrites both torques on all four wheels, so a brake meant for some wheels has to be set
  // after this call.
  void Drive(float torquePerWheel, float brake, float steer) {
    for (WheelCollider* w : wheels) {
      w->motorTorque = torquePerWheel;
      w->brakeTorque = brake;
    }
    wheels[0]->steerAngle = steer;
    wheels[1]->steerAngle = steer;
  }
  // Full throttle until the car reaches `speed` m/s; returns the seconds it took (or -1).
  float AccelerateTo(float speed, float limitSeconds) {
    // Four wheels at 500 Nm on a 0.35 m radius push with about 5700 N, or 4.8 m/s² for 1200 kg, so
    // 100 km/h takes roughly 6 s without losses. The throttle stays on after the return.
    Drive(500.0F, 0.0F, 0.0F);
    for (float t = 0.0F; t < limitSeconds; t += 0.02F) {
      engine::PhysicsWorld::Current().OnFixedStep(0.02F);
      // t is the time before the step just made, so a car that is fast enough after the first step
      // returns 0.
      if (ForwardSpeed() >= speed) return t;
    }
    return -1.0F;
  }
  // Run(0.02F) makes exactly one step, which lets callers sample the car after every step.
  void Run(float seconds) {
    for (float t = 0.0F; t < seconds; t += 0.02F)
      engine::PhysicsWorld::Current().OnFixedStep(0.02F);
  }
  // Takes the larger slip regardless of side. A wheel without ground contact is skipped, so the
  // result is 0 when both are in the air.
  float RearSideSlip() const {
    float most = 0.0F;
    for (std::size_t i = 2; i < 4; ++i) {
      WheelHit hit;
      if (wheels[i]->GetGroundHit(hit)) most = std::max(most, std::fabs(hit.sidewaysSlip));
    }
    return most;
  }

  Rigidbody* body = nullptr;
  std::array<WheelCollider*, 4> wheels{};
};

TEST_F(PhysicsWheelCar, RestsOnItsSprings) {
  for (WheelCollider* w : wheels) {
    EXPECT_TRUE(w->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    // The wheels sit symmetrically around the centre of mass, so each carries a quarter of the
    // weight: 11772 N / 4 = 2943 N.
    EXPECT_NEAR(hit.force, 1200.0F * 9.81F / 4.0F, 150.0F);
    EXPECT_NEAR(w->sprungMass(), 300.0F, 20.0F);
    EXPECT_NEAR(hit.normal.y, 1.0F, 1e-4F);
    EXPECT_EQ(w->attachedRigidbody(), body);
    Vector3 pos;
    engine::Quaternion rot;
    w->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 0.35F, 0.02F);  // wheel centre one radius above the ground
  }
  EXPECT_LT(Speed(), 0.02F);
}

TEST_F(PhysicsWheelCar, PassesHundredKmhWithinFifteenSecondsThenBrakesToAStop) {
  const float seconds = AccelerateTo(100.0F * kKmh, 15.0F);
  ASSERT_GT(seconds, 0.0F) << "top speed " << Speed() / kKmh << " km/h";
  EXPECT_LT(seconds, 15.0F);
  // Rolling straight under power: the tyres barely slip sideways, spin matches the road.
  EXPECT_LT(RearSideSlip(), 0.1F);
  EXPECT_GT(wheels[2]->rpm(), 0.0F);
  // Turns rpm into rim speed: about 758 rpm on a 0.35 m wheel is 27.8 m/s. The 3 m/s margin leaves
  // room for the slip of a driven tyre.
  EXPECT_NEAR(wheels[2]->rpm() * 2.0F * 3.14159265F / 60.0F * 0.35F, ForwardSpeed(), 3.0F);
  EXPECT_NEAR(body->transform().position().x, 0.0F, 0.5F);

  // 800 Nm per wheel gives about 9100 N, or 7.6 m/s², if the tyres grip: some 3.7 s from 100 km/h,
  // inside the 6 s limit.
  Drive(0.0F, 800.0F, 0.0F);
  float stoppedAfter = -1.0F;
  for (float t = 0.0F; t < 10.0F; t += 0.02F) {
    Run(0.02F);
    if (Speed() < 0.05F) {
      stoppedAfter = t;
      break;
    }
  }
  ASSERT_GT(stoppedAfter, 0.0F) << "still at " << Speed() << " m/s";
  EXPECT_LT(stoppedAfter, 6.0F);
  // Locked wheels hold the stopped car: it neither creeps nor rocks away.
  const Vector3 parked = body->transform().position();
  Run(3.0F);
  EXPECT_LT(Vector3::Distance(parked, body->transform().position()), 0.05F);
  for (WheelCollider* w : wheels)
    EXPECT_EQ(w->rpm(), 0.0F);
}

TEST_F(PhysicsWheelCar, SteersTheWayTheAngleSays) {
  ASSERT_GT(AccelerateTo(30.0F * kKmh, 10.0F), 0.0F);
  struct Case {
    float steer;  // degrees
    float sign;   // of the heading change and sideways drift
  };
  for (const Case c : {Case{20.0F, 1.0F}, Case{-20.0F, -1.0F}}) {
    // Pose, velocity and spin of the body are put back so the second case does not inherit the
    // first one's turn.
    body->transform().SetPositionAndRotation({0.0F, 0.6F, 0.0F}, engine::Quaternion::Identity());
    body->SetVelocity({0.0F, 0.0F, 30.0F * kKmh});
    body->SetAngularVelocity(Vector3::Zero());
    Drive(100.0F, 0.0F, c.steer);
    Run(2.0F);
    const float turned =
        Vector3::SignedAngle(Vector3::Forward(), body->transform().forward(), Vector3::Up());
    // Multiplying by sign lets one check serve both directions: a heading of -40 degrees with sign
    // -1 becomes 40.
    EXPECT_GT(turned * c.sign, 20.0F) << c.steer;
    EXPECT_GT(body->transform().position().x * c.sign, 1.0F) << c.steer;
  }
}

TEST_F(PhysicsWheelCar, HandbrakeTurnSlidesTheRear) {
  ASSERT_GT(AccelerateTo(60.0F * kKmh, 15.0F), 0.0F);
  Drive(0.0F, 0.0F, 0.0F);
  Run(0.5F);
  EXPECT_LT(RearSideSlip(), 0.1F);
  // Handbrake on the rear wheels, front turned in.
  Drive(0.0F, 0.0F, 30.0F);
  // Set after Drive, which has just cleared the brakes on every wheel.
  wheels[2]->brakeTorque = 5000.0F;
  wheels[3]->brakeTorque = 5000.0F;
  float most = 0.0F;
  // Keeps the peak over the whole turn, since the slide may have eased by the end.
  for (float t = 0.0F; t < 1.5F; t += 0.02F) {
    Run(0.02F);
    most = std::max(most, RearSideSlip());
  }
  EXPECT_GT(most, 0.5F);
  EXPECT_EQ(wheels[2]->rpm(), 0.0F);
}

TEST_F(PhysicsWheelCar, InvalidWheelValuesAreRejected) {
  // Pairs a wheel field with a bad value, the value it must return to and a word expected in the
  // error. Radius and suspensionDistance return to what SetUp chose, mass to a value the fixture
  // never sets.
  struct Case {
    float WheelCollider::*field;
    float value;
    float kept;
    const char* logged;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {&WheelCollider::radius, 0.0F, 0.35F, "radius"},
      {&WheelCollider::radius, -1.0F, 0.35F, "radius"},
      {&WheelCollider::mass, 0.0F, 20.0F, "mass"},
      {&WheelCollider::mass, nan, 20.0F, "mass"},
      {&WheelCollider::brakeTorque, -5.0F, 0.0F, "brakeTorque"},
      {&WheelCollider::motorTorque, nan, 0.0F, "motorTorque"},
      {&WheelCollider::suspensionDistance, -0.1F, 0.2F, "suspensionDistance"},
  };
  for (const Case& c : cases) {
    // Without clearing, the error from the first radius case would also satisfy the second.
    log().Clear();
    wheels[0]->*c.field = c.value;
    Run(0.02F);
    EXPECT_EQ(wheels[0]->*c.field, c.kept) << c.logged;
    EXPECT_TRUE(log().Contains(engine::LogLevel::kError, c.logged)) << c.logged;
  }
  // A further second at rest shows that none of the bad values disturbed the car.
  Run(1.0F);
  EXPECT_LT(Speed(), 0.05F);
  EXPECT_TRUE(wheels[0]->isGrounded());
}

// A row of cars losing parts in every order a room's leaving or a scene's unloading gives:
// whole cars, a body without its wheels, wheels without their body, a wheel off and on again.
// What stays keeps its wheels and its place in the world's list.
class PhysicsWorldRemovalTest : public testing_support::EngineTest {
 protected:
  struct Car {
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};
  };
  Car Build(float x) {
    GameObject& go = GameObject::Create("Car");
    go.transform().SetPosition({x, 0.6F, 0.0F});
    auto& box = go.AddComponent<engine::BoxCollider>();
    box.center = {0.0F, 0.35F, 0.0F};
    box.size = {1.8F, 0.5F, 4.2F};
    Car car;
    car.body = &go.AddComponent<Rigidbody>();
    car.body->mass = 1200.0F;
    for (std::size_t i = 0; i < 4; ++i) {
      GameObject& w = GameObject::Create("Wheel", &go.transform());
      // Even indices are left and the first two are front: 0 is (-0.8, 1.3) and 3 is (0.8, -1.3)
      // in x and z.
      w.transform().SetLocalPosition({i % 2 == 0 ? -0.8F : 0.8F, 0.0F, i < 2 ? 1.3F : -1.3F});
      car.wheels[i] = &w.AddComponent<WheelCollider>();
      car.wheels[i]->radius = 0.35F;
      car.wheels[i]->suspensionDistance = 0.2F;
    }
    return car;
  }
};

TEST_F(PhysicsWorldRemovalTest, CarsLosingBodiesAndWheelsInAnyOrderLeaveTheRestWhole) {
  GameObject& ground = GameObject::Create("Ground");
  ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
  ground.AddComponent<engine::BoxCollider>().size = {400.0F, 1.0F, 400.0F};
  std::array<Car, 8> cars{};
  for (std::size_t i = 0; i < cars.size(); ++i)
    cars[i] = Build(6.0F * static_cast<float>(i));
  StepSeconds(1.0);
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  ASSERT_EQ(world.bodyCount(), 8U);
  // Car 0 loses nothing, so its height is the reference for the others.
  const float restY = cars[0].body->position().y;

  engine::Destroy(cars[1].body->gameObject());  // whole cars
  engine::Destroy(cars[5].body->gameObject());
  engine::Destroy(*cars[3].body);  // a body, its wheels left
  for (WheelCollider* w : cars[7].wheels)
    engine::Destroy(w->gameObject());  // wheels, their body left
  // The step between off and on makes the world run once without this wheel, so enabling it has to
  // attach it afresh.
  cars[2].wheels[1]->SetEnabled(false);
  Step();
  cars[2].wheels[1]->SetEnabled(true);
  StepSeconds(1.0);

  // Cars 1, 3 and 5 lost their bodies; car 7 lost just its wheels and still counts. The ground has
  // no Rigidbody and is not in the list.
  ASSERT_EQ(world.bodyCount(), 5U);
  const std::array<std::size_t, 5> left = {0, 2, 4, 6, 7};
  for (std::size_t i = 0; i < left.size(); ++i)
    EXPECT_EQ(&world.bodyAt(i), cars[left[i]].body) << "registration order, at " << i;
  // Car 7 is left out because its wheels are gone. Car 2 is in, which covers the wheel that was
  // switched back on.
  for (const std::size_t i : {0U, 2U, 4U, 6U}) {
    SCOPED_TRACE(i);
    for (WheelCollider* w : cars[i].wheels) {
      EXPECT_EQ(w->attachedRigidbody(), cars[i].body);
      EXPECT_TRUE(w->isGrounded());
    }
    EXPECT_NEAR(cars[i].body->position().y, restY, 0.02F) << "still on its springs";
  }
  for (WheelCollider* w : cars[3].wheels)
    EXPECT_EQ(w->attachedRigidbody(), nullptr);
  // The box's underside is 0.35 - 0.25 = 0.1 above the car's origin, so lying on it puts the
  // origin near y = -0.1, well under the height on wheels.
  EXPECT_LT(cars[7].body->position().y, restY - 0.1F) << "down on its box without wheels";
}

}  // namespace
