#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Objects.h"
#include "engine/core/Time.h"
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
        SCOPED_TRACE(testing::Message() << kmh << " km/h each, gap " << gap << " m, offset "
                                        << offset << " m");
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

}  // namespace
}  // namespace kit_tests
