#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "kit/CarController.h"
#include "tests/kit/KitFixture.h"

namespace kit_tests {
namespace {

constexpr float kPerKmh = 1.0F / 3.6F;

class CrashTest : public KitTest {
 protected:
  struct Result {
    float leastGap = 1e9F;  // smallest (b − a) along the line of travel during the impact, m
    bool passed = false;    // a ended up beyond b
  };

  // Car a drives at `speedA` along +Z into car b, which comes the other way at `speedB`
  // (0: parked). They start `gap` metres apart, nose to nose; `offset` moves b sideways.
  Result Crash(float speedA, float speedB, float gap, float offset) {
    kit::CarController& a = SpawnCar({0.0F, 0.0F, 0.0F}, 0.0F);
    kit::CarController& b = SpawnCar({offset, 0.0F, gap + 4.2F}, 180.0F);
    RunPhysics(0.3F);  // settle on the springs
    a.rigidbody()->SetVelocity({0.0F, 0.0F, speedA * kPerKmh});
    b.rigidbody()->SetVelocity({0.0F, 0.0F, -speedB * kPerKmh});
    Result out;
    const float meet = gap / ((speedA + speedB) * kPerKmh);
    float elapsed = 0.0F;
    RunPhysics(meet + 1.0F, [&] {
      elapsed += engine::Time::deltaTime();
      // The cars touch nose to nose 4.2 m apart; what a crash does to them afterwards (spins,
      // one riding up the other) is not sinking in.
      if (elapsed > meet + 0.1F) return;
      const float between = b.transform().position().z - a.transform().position().z;
      out.leastGap = std::min(out.leastGap, between);
    });
    out.passed = b.transform().position().z < a.transform().position().z;
    engine::Destroy(a.gameObject());
    engine::Destroy(b.gameObject());
    Step();
    return out;
  }
};

TEST_F(CrashTest, HeadOnCarsNeverPassThroughEachOther) {
  for (const float kmh : {40.0F, 80.0F, 150.0F, 200.0F}) {
    // Start gaps that put the first contact at different points of a step.
    for (const float gap : {8.0F, 8.37F, 8.71F, 9.13F, 9.58F}) {
      for (const float offset : {0.0F, 0.9F}) {
        SCOPED_TRACE(testing::Message()
                     << kmh << " km/h each, gap " << gap << " m, offset " << offset << " m");
        const Result r = Crash(kmh, kmh, gap, offset);
        EXPECT_FALSE(r.passed);
        EXPECT_GT(r.leastGap, 3.0F) << "bodies sank into each other";
      }
    }
  }
}

TEST_F(CrashTest, CarsNeverPassThroughAParkedCar) {
  for (const float kmh : {100.0F, 200.0F, 300.0F, 400.0F}) {
    for (const float gap : {10.0F, 10.41F, 10.77F, 11.29F}) {
      SCOPED_TRACE(testing::Message() << kmh << " km/h, gap " << gap << " m");
      const Result r = Crash(kmh, 0.0F, gap, 0.0F);
      EXPECT_FALSE(r.passed);
      EXPECT_GT(r.leastGap, 3.0F) << "bodies sank into each other";
    }
  }
}

// A road of 50 m triangles raised 20 m above the fixture's ground.
void CoarseRoad(float height) {
  auto mesh = std::make_shared<engine::CollisionMesh>();
  constexpr int kCells = 4;
  constexpr float kCell = 50.0F;
  for (int z = 0; z <= kCells; ++z) {
    for (int x = 0; x <= kCells; ++x) {
      mesh->vertices.push_back(
          {(static_cast<float>(x) - 2.0F) * kCell, 0.0F, (static_cast<float>(z) - 2.0F) * kCell});
    }
  }
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x) {
      const int a = z * (kCells + 1) + x;
      const int b = a + 1;
      const int c = a + kCells + 1;
      const int d = c + 1;
      mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
    }
  }
  engine::GameObject& road = engine::GameObject::Create("Road");
  road.transform().SetPosition({0.0F, height, 0.0F});
  road.AddComponent<engine::MeshCollider>().sharedMesh = std::move(mesh);
}

TEST_F(CrashTest, ARoofLandingOnCoarseTrianglesStaysOnTheRoad) {
  constexpr float kRoad = 20.0F;
  CoarseRoad(kRoad);
  struct Case {
    engine::Vector3 at;  // over the road: mid-triangle, on a diagonal, on a shared edge
    float drop;          // m above the road
    float spin;          // rad/s about the car's length
  };
  const Case cases[] = {
      {{10.0F, 0.0F, 30.0F}, 3.0F, 0.0F},   {{25.0F, 0.0F, 25.0F}, 10.0F, 0.0F},
      {{0.0F, 0.0F, 12.0F}, 25.0F, 2.0F},   {{-37.0F, 0.0F, -50.0F}, 40.0F, -3.0F},
      {{12.0F, 0.0F, -20.0F}, 80.0F, 0.0F}, {{-60.0F, 0.0F, 40.0F}, 150.0F, 0.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drop " << c.drop << " m at " << c.at.x << ", " << c.at.z);
    kit::CarController& car = SpawnCar(c.at + engine::Vector3{0.0F, kRoad + c.drop, 0.0F});
    car.transform().SetRotation(engine::Quaternion::Euler(0.0F, 30.0F, 180.0F));
    car.rigidbody()->SetAngularVelocity(car.transform().forward() * c.spin);
    // The lowest point of the body, whichever way up it lands.
    float lowest = 1e9F;
    RunPhysics(7.0F, [&] {
      const engine::Bounds box = car.bounds();
      lowest = std::min(lowest, box.center.y - box.extents.y);
    });
    EXPECT_GT(lowest, kRoad - 0.35F) << "sank into the road";
    EXPECT_GT(car.transform().position().y, kRoad - 0.1F);
    EXPECT_LT(car.currentSpeed(), 1.0F) << "came to rest on the road";
    engine::Destroy(car.gameObject());
    Step();
  }
}

}  // namespace
}  // namespace kit_tests
