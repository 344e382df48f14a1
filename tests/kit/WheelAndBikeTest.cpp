/*
 * Tests wheels, towing and the motorbike on the flat ground of the shared fixture. The wheel tests
 * check which collider receives friction and how the visible wheel follows and bends; the trailer
 * test hitches a hand-built trailer to the standard car and watches the joint under way. The bike
 * test builds a two-wheeler in code, lets it balance, then crashes and resets it. Vehicles get
 * their input straight from the test, and physics has to run before its effects are read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "kit/BikeController.h"
#include "kit/Trailer.h"
#include "kit/Wheel.h"
#include "tests/kit/KitFixture.h"

namespace kit_tests {
namespace {

using WheelTest = KitTest;

// SetFriction writes to whatever collider() returns: the one on the same object until
// wheelCollider is set, and the referred one from then on.
TEST_F(WheelTest, FrictionGoesToTheReferredColliderOrElseItsOwn) {
  engine::GameObject& object = engine::GameObject::Create("Wheel");
  auto& own = object.AddComponent<engine::WheelCollider>();
  auto& wheel = object.AddComponent<kit::Wheel>();
  engine::GameObject& elsewhere = engine::GameObject::Create("Collider");
  auto& referred = elsewhere.AddComponent<engine::WheelCollider>();
  EXPECT_EQ(wheel.MaxVisualDamageAngle, 5.0F);

  // The values run in the order extremum slip, extremum value, asymptote slip, asymptote value,
  // stiffness. No value appears in both curves, so a mix-up of forward and sideways shows.
  const engine::WheelFrictionCurve forward{0.3F, 1.2F, 0.9F, 0.6F, 1.5F};
  const engine::WheelFrictionCurve sideways{0.15F, 1.1F, 0.4F, 0.7F, 0.8F};
  wheel.SetFriction(forward, sideways);
  EXPECT_EQ(own.forwardFriction.extremumValue, 1.2F);
  EXPECT_EQ(own.sidewaysFriction.stiffness, 0.8F);

  wheel.wheelCollider = engine::Ref<engine::WheelCollider>(referred);
  EXPECT_EQ(wheel.collider(), &referred);
  // The curves are passed the other way round this time, so the 0.3 still found on its own
  // collider proves that this call did not reach it.
  wheel.SetFriction(sideways, forward);
  EXPECT_EQ(referred.forwardFriction.extremumSlip, 0.15F);
  EXPECT_EQ(referred.sidewaysFriction.asymptoteSlip, 0.9F);
  EXPECT_EQ(own.forwardFriction.extremumSlip, 0.3F) << "its own collider is left alone";
}

TEST_F(WheelTest, VisualFollowsTheColliderPoseAndBendsWithDamage) {
  kit::CarController& car = SpawnCar();
  RunPhysics(0.5F);
  kit::Wheel& wheel = *car.wheels[1];
  engine::Vector3 position;
  engine::Quaternion rotation;
  wheel.collider()->GetWorldPose(position, rotation);
  EXPECT_LT(engine::Vector3::Distance(wheel.visual->position(), position), 1e-3F);
  EXPECT_NEAR(position.y, 0.35F, 0.05F) << "wheel resting on the ground";

  // Damage adds up but is capped: after both calls the angle reads exactly the maximum.
  wheel.AddVisualDamage(0.5F);
  wheel.AddVisualDamage(5.0F);
  EXPECT_EQ(wheel.visualDamageAngle(), wheel.MaxVisualDamageAngle);
  // The bend reaches the visible wheel only when a frame runs.
  Step();
  const float tilt = engine::Vector3::Angle(wheel.visual->right(), car.transform().right());
  // The suspension may tilt the wheel as well, so its largest angle is added to the tolerance of 1
  // degree.
  EXPECT_NEAR(tilt, wheel.MaxVisualDamageAngle, 1.0F + wheel.MaxSuspensionWheelAngle);
}

TEST_F(WheelTest, CarTowsAConnectedTrailer) {
  kit::CarController& car = SpawnCar();
  // Bit 9 stands for layer 9, which the trailer object is given below; the car looks for trailers
  // only on layers in this mask.
  car.trailerConnectorMask = 1U << 9;
  engine::GameObject& trailerObject = engine::GameObject::Create("Trailer");
  trailerObject.layer() = 9;
  trailerObject.transform().SetPosition({0.0F, 0.6F, -4.6F});
  auto& body = trailerObject.AddComponent<engine::Rigidbody>();
  body.mass = 300.0F;
  trailerObject.AddComponent<engine::BoxCollider>().size = engine::Vector3{1.6F, 0.6F, 3.0F};
  auto& trailer = trailerObject.AddComponent<kit::Trailer>();
  // With the body at z -4.6, this puts the trailer's coupling at z -2.4 and y 0.5, close behind
  // the car.
  trailer.connectorPosition = engine::Vector3{0.0F, -0.1F, 2.2F};
  for (const float x : {-0.7F, 0.7F}) {
    engine::GameObject& axle = engine::GameObject::Create("Axle", &trailerObject.transform());
    axle.transform().SetLocalPosition({x, -0.1F, -0.6F});
    auto& wheel = axle.AddComponent<engine::WheelCollider>();
    wheel.radius = 0.35F;
    wheel.suspensionDistance = 0.2F;
    wheel.suspensionSpring = engine::JointSpring{20000.0F, 2000.0F, 0.5F};
  }
  // Both bodies settle on their springs first, since that moves the two coupling points.
  RunPhysics(0.2F);

  // The argument is the reach in metres. The couplings are more than 0.2 m but less than 1 m
  // apart, so the same call fails and then succeeds.
  EXPECT_FALSE(car.TryConnectTrailer(0.2F)) << "nothing within 0.2 m of the hitch";
  ASSERT_TRUE(car.TryConnectTrailer(1.0F));
  EXPECT_EQ(car.trailer(), &trailer);
  EXPECT_EQ(trailer.car(), &car);

  car.input().throttle = 0.6F;
  float widest = 0.0F;
  RunPhysics(5.0F, [&] {
    // Sampled after every frame, so a joint that stretches under acceleration and then recovers is
    // still caught.
    widest = std::max(
        widest, engine::Vector3::Distance(car.trailerConnectorWorld(), trailer.connectorWorld()));
  });
  EXPECT_GT(trailerObject.transform().position().z, 10.0F);
  EXPECT_LT(widest, 0.3F);

  // Has to clear the link on both sides, or the trailer would go on pointing at a car that no
  // longer tows it.
  car.DisconnectTrailer();
  EXPECT_EQ(car.trailer(), nullptr);
  EXPECT_EQ(trailer.car(), nullptr);
}

// A small motorbike: a body with the rear wheel driving and the front wheel steering.
kit::BikeController& SpawnBike() {
  engine::GameObject& root = engine::GameObject::Create("Bike");
  auto& body = root.AddComponent<engine::Rigidbody>();
  body.mass = 220.0F;
  engine::GameObject& frame = engine::GameObject::Create("Frame", &root.transform());
  frame.transform().SetLocalPosition({0.0F, 0.8F, 0.0F});
  frame.AddComponent<engine::BoxCollider>().size = engine::Vector3{0.4F, 0.5F, 1.6F};
  auto& bike = root.AddComponent<kit::BikeController>();
  bike.playerControlled = false;
  // The sign of z decides everything about a wheel: 0.75 gives the front one, which steers fully,
  // and -0.75 the rear one, which does not steer.
  for (const float z : {0.75F, -0.75F}) {
    engine::GameObject& object =
        engine::GameObject::Create(z > 0 ? "Front" : "Rear", &root.transform());
    object.transform().SetLocalPosition({0.0F, 0.45F, z});
    auto& collider = object.AddComponent<engine::WheelCollider>();
    collider.radius = 0.32F;
    collider.suspensionDistance = 0.2F;
    collider.suspensionSpring = engine::JointSpring{25000.0F, 2500.0F, 0.5F};
    auto& wheel = object.AddComponent<kit::Wheel>();
    wheel.SteerPercent = z > 0 ? 1.0F : 0.0F;
    (z > 0 ? bike.frontWheel : bike.rearWheel) = engine::Ref<kit::Wheel>(wheel);
  }
  return bike;
}

using BikeTest = KitTest;

TEST_F(BikeTest, RidesUprightUnderThrottleAndCrashesOnce) {
  kit::BikeController& bike = SpawnBike();
  // Starts 6 degrees off upright, so ending below 3 takes active balancing and not just an
  // undisturbed start.
  bike.transform().SetRotation(engine::Quaternion::Euler(0.0F, 0.0F, 6.0F));
  int crashes = 0;
  // The listener holds the local counter by reference, so the bike must not raise the event after
  // this test has returned.
  bike.onCrash.AddUnownedListener([&] { ++crashes; });
  bike.input().throttle = 0.5F;
  float worstLean = 0.0F;
  RunPhysics(4.0F, [&] { worstLean = std::max(worstLean, std::fabs(bike.leanAngle())); });
  EXPECT_LT(std::fabs(bike.leanAngle()), 3.0F) << "balanced itself upright";
  EXPECT_LT(worstLean, 15.0F);
  EXPECT_GT(bike.transform().position().z, 5.0F);
  EXPECT_GT(bike.rearWheelCollider()->motorTorque, 0.0F);
  EXPECT_EQ(crashes, 0);

  bike.Crash();
  // The second call finds the bike already crashed and must not raise the event again.
  bike.Crash();
  EXPECT_EQ(crashes, 1);
  EXPECT_TRUE(bike.crashed());
  // The test leaves the throttle at 0.5, so the missing torque is due to the crashed state.
  RunPhysics(0.1F);
  EXPECT_EQ(bike.rearWheelCollider()->motorTorque, 0.0F) << "no drive after a crash";

  bike.Reset();
  EXPECT_FALSE(bike.crashed());
}

}  // namespace
}  // namespace kit_tests
