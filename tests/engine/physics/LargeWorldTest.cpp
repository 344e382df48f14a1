#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

class LargeWorldTest : public testing_support::EngineTest {
 protected:
  // A static slab `size` metres square, its top face at y = 0, centred at `centre`.
  engine::BoxCollider& Slab(float size, Vector3 centre = {}) {
    GameObject& go = GameObject::Create("Slab");
    go.transform().SetPosition(centre + Vector3{0.0F, -0.5F, 0.0F});
    auto& box = go.AddComponent<engine::BoxCollider>();
    box.size = {size, 1.0F, size};
    return box;
  }

  // Rays straight down from 1 m above the slab on a ring `radius` from `centre`; how many miss
  // or land away from the top face.
  static int MissesOnRing(Vector3 centre, float radius) {
    int misses = 0;
    constexpr int kRays = 64;
    for (int i = 0; i < kRays; ++i) {
      const float a = 2.0F * engine::kPi * static_cast<float>(i) / kRays;
      const Vector3 from = centre + Vector3{radius * std::cos(a), 1.0F, radius * std::sin(a)};
      RaycastHit hit;
      if (!Physics::Raycast(from, Vector3::Down(), hit, 2.0F) ||
          std::fabs(hit.distance - 1.0F) > 1e-3F || hit.normal.y < 0.999F) {
        ++misses;
      }
    }
    return misses;
  }
};

TEST_F(LargeWorldTest, RaysHitLargeSlabsFarFromTheirCentreAndFromTheOrigin) {
  struct Case {
    float size;
    Vector3 centre;
    float radius;
  };
  const Case cases[] = {
      {2000.0F, {}, 400.0F},
      {2000.0F, {}, 800.0F},
      {8000.0F, {}, 3000.0F},
      {12000.0F, {}, 5000.0F},
      {200.0F, {4900.0F, 0.0F, -3000.0F}, 90.0F},  // a small slab far from the origin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " m slab, ring of " << c.radius << " m");
    GameObject& slab = Slab(c.size, c.centre).gameObject();
    Step();
    EXPECT_EQ(MissesOnRing(c.centre, c.radius), 0);
    engine::Destroy(slab);
    Step();
  }
}

TEST_F(LargeWorldTest, WheelsKeepTheGroundFarOutOnALargeSlab) {
  Slab(2000.0F);
  // A small four-wheeled cart parked 800 m out, then one 400 m out on the diagonal.
  std::vector<engine::WheelCollider*> wheels;
  for (const Vector3 at : {Vector3{800.0F, 0.6F, 30.0F}, Vector3{283.0F, 0.6F, -283.0F}}) {
    GameObject& cart = GameObject::Create("Cart");
    cart.transform().SetPosition(at);
    cart.AddComponent<engine::BoxCollider>().size = {1.6F, 0.4F, 3.0F};
    cart.AddComponent<engine::Rigidbody>().mass = 600.0F;
    for (const float x : {-0.7F, 0.7F}) {
      for (const float z : {-1.1F, 1.1F}) {
        GameObject& w = GameObject::Create("Wheel", &cart.transform());
        w.transform().SetLocalPosition({x, 0.0F, z});
        auto& wheel = w.AddComponent<engine::WheelCollider>();
        wheel.radius = 0.35F;
        wheel.suspensionDistance = 0.2F;
        wheels.push_back(&wheel);
      }
    }
  }
  StepSeconds(0.5);
  int airborne = 0;
  for (int i = 0; i < 100; ++i) {
    Step();
    for (const engine::WheelCollider* w : wheels)
      airborne += w->isGrounded() ? 0 : 1;
  }
  EXPECT_EQ(airborne, 0) << "wheel-frames without ground";
}

TEST_F(LargeWorldTest, RaysMissBoxesBehindOrAroundThemAndFromInside) {
  Slab(2000.0F);
  Step();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0.0F, 1.0F, 0.0F}, Vector3::Up(), hit, 10.0F));
  EXPECT_FALSE(Physics::Raycast({1200.0F, 1.0F, 0.0F}, Vector3::Down(), hit, 10.0F));
  EXPECT_FALSE(Physics::Raycast({0.0F, 1.0F, 0.0F}, Vector3::Down(), hit, 0.5F));
  EXPECT_FALSE(Physics::Raycast({0.0F, -0.2F, 0.0F}, Vector3::Down(), hit, 10.0F));
  // Slanted onto the side face.
  ASSERT_TRUE(Physics::Raycast({1010.0F, -0.5F, 0.0F}, Vector3{-1.0F, 0.0F, 0.0F}, hit, 20.0F));
  EXPECT_NEAR(hit.distance, 10.0F, 1e-3F);
  EXPECT_NEAR(hit.normal.x, 1.0F, 1e-4F);
}

// A static collider changed by game code is taken in by the next step, while the static world
// otherwise sits still in the simulation.
TEST_F(LargeWorldTest, StaticCollidersMovedOrReshapedAreTakenInAtTheNextStep) {
  engine::BoxCollider& wall = Slab(10.0F);
  for (int i = 0; i < 200; ++i) {
    GameObject& crate = GameObject::Create("Crate");
    crate.transform().SetPosition({100.0F + 2.0F * static_cast<float>(i), 0.5F, 50.0F});
    crate.AddComponent<engine::BoxCollider>();
  }
  Step(2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.0F, 5.0F, 0.0F}, Vector3::Down(), hit, 10.0F));
  EXPECT_NEAR(hit.point.y, 0.0F, 1e-4F);

  wall.transform().SetPosition({0.0F, 1.5F, 0.0F});
  engine::PhysicsWorld::Current().OnFixedStep(0.02F);
  ASSERT_TRUE(Physics::Raycast({0.0F, 5.0F, 0.0F}, Vector3::Down(), hit, 10.0F));
  EXPECT_NEAR(hit.point.y, 2.0F, 1e-4F) << "moved";

  wall.size = {10.0F, 3.0F, 10.0F};
  engine::PhysicsWorld::Current().OnFixedStep(0.02F);
  ASSERT_TRUE(Physics::Raycast({0.0F, 5.0F, 0.0F}, Vector3::Down(), hit, 10.0F));
  EXPECT_NEAR(hit.point.y, 3.0F, 1e-4F) << "reshaped";

  wall.gameObject().layer() = 5;
  engine::PhysicsWorld::Current().OnFixedStep(0.02F);
  EXPECT_FALSE(Physics::Raycast({0.0F, 5.0F, 0.0F}, Vector3::Down(), hit, 10.0F, ~(1 << 5)));

  // A falling crate still lands on a static box that has not moved for many steps.
  GameObject& crate = GameObject::Create("Falling");
  crate.transform().SetPosition({110.0F, 3.0F, 50.0F});
  crate.AddComponent<engine::BoxCollider>();
  crate.AddComponent<engine::Rigidbody>();
  StepSeconds(2.0);
  EXPECT_NEAR(crate.transform().position().y, 1.5F, 0.05F);
}

}  // namespace
