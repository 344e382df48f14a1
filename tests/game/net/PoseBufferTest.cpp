#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math/Quaternion.h"
#include "game/net/PoseBuffer.h"

namespace game::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kTransit = 0.03;  // s on the wire

PoseSample At(double time, engine::Vector3 position, float heading = 0.0F,
              engine::Vector3 velocity = {}) {
  return PoseSample{time, position, engine::Quaternion::Euler(0.0F, heading, 0.0F), velocity};
}

TEST(PoseBufferTest, AStreamAtTenHertzWithJitterShowsSteadyMotionWithoutSnapsOrBacksteps) {
  // A car at 20 m/s sending ten states a second, each late by 0-40 ms more than the fastest.
  const float speed = 20.0F;
  const std::vector<double> jitter{0.0, 0.04, 0.01, 0.035, 0.0, 0.02, 0.04, 0.005, 0.03, 0.015};
  PoseBuffer buffer;
  std::size_t sent = 0;
  std::vector<float> shown;
  for (double now = 0.0; now < 3.0; now += kFrame) {
    while (sent < 40) {
      const double sentAt = static_cast<double>(sent) * 0.1;
      const double arrives = sentAt + kTransit + jitter[sent % jitter.size()];
      if (arrives > now) break;
      buffer.Add(At(sentAt, {0, 0, speed * static_cast<float>(sentAt)}, 0.0F, {0, 0, speed}), now);
      ++sent;
    }
    if (const auto pose = buffer.Sample(now)) shown.push_back(pose->position.z);
  }
  ASSERT_GT(shown.size(), 120U);
  const float step = speed * static_cast<float>(kFrame);
  // Past the first states the car moves every frame by close to its true speed: never back,
  // never a jump of a state's worth (2 m).
  for (std::size_t i = 30; i < shown.size(); ++i) {
    const float moved = shown[i] - shown[i - 1];
    EXPECT_GT(moved, 0.5F * step) << "frame " << i;
    EXPECT_LT(moved, 1.5F * step) << "frame " << i;
  }
}

TEST(PoseBufferTest, ShowsThePoseOneHundredMillisecondsBehindTheClock) {
  PoseBuffer buffer;
  buffer.Add(At(1.0, {0, 0, 0}), 1.0 + kTransit);
  buffer.Add(At(1.1, {0, 0, 2}), 1.1 + kTransit);
  // Our clock 1.15 + transit is the sender's 1.15; shown is 1.05, halfway between the two.
  const auto pose = buffer.Sample(1.15 + kTransit);
  ASSERT_TRUE(pose.has_value());
  EXPECT_NEAR(pose->position.z, 1.0F, 1e-4F);
}

TEST(PoseBufferTest, TurnsTheShortWayRound) {
  struct Case {
    float from;
    float to;
    float middle;  // heading halfway, degrees in 0..360
  };
  for (const Case c : {Case{350.0F, 10.0F, 0.0F}, Case{10.0F, 350.0F, 0.0F},
                       Case{170.0F, 190.0F, 180.0F}, Case{90.0F, 100.0F, 95.0F}}) {
    PoseBuffer buffer;
    buffer.Add(At(0.0, {}, c.from), 0.0);
    buffer.Add(At(0.1, {}, c.to), 0.1);
    const auto pose = buffer.Sample(0.15);
    ASSERT_TRUE(pose.has_value());
    const float heading = pose->rotation.eulerAngles().y;
    const float off = std::fabs(std::remainder(heading - c.middle, 360.0F));
    EXPECT_LT(off, 0.05F) << c.from << " to " << c.to << " showed " << heading;
  }
}

TEST(PoseBufferTest, CoastsOnTheLastVelocityThroughAGapThenWaits) {
  PoseBuffer buffer;
  buffer.Add(At(0.0, {0, 0, 0}, 0.0F, {0, 0, 10}), 0.0);
  buffer.Add(At(0.1, {0, 0, 1}, 0.0F, {0, 0, 10}), 0.1);
  // Nothing more arrives. 0.3 s later the shown time is 0.2 past the last state: 2 m on.
  EXPECT_NEAR(buffer.Sample(0.4)->position.z, 3.0F, 1e-3F);
  // Coasting stops half a second past the last state.
  EXPECT_NEAR(buffer.Sample(0.7)->position.z, 6.0F, 1e-3F);
  EXPECT_NEAR(buffer.Sample(5.0)->position.z, 6.0F, 1e-3F);
  // When the stream comes back the car blends on from the new states.
  buffer.Add(At(0.8, {0, 0, 8}, 0.0F, {0, 0, 10}), 0.8);
  buffer.Add(At(0.9, {0, 0, 9}, 0.0F, {0, 0, 10}), 0.9);
  EXPECT_NEAR(buffer.Sample(0.95)->position.z, 8.5F, 1e-3F);
}

TEST(PoseBufferTest, DropsStatesOlderThanTheNewestAndKeepsABoundedHistory) {
  PoseBuffer buffer;
  EXPECT_FALSE(buffer.Sample(0.0).has_value());
  buffer.Add(At(0.2, {0, 0, 2}), 0.2);
  buffer.Add(At(0.1, {0, 0, 1}), 0.25);  // overtaken on the way
  buffer.Add(At(0.2, {0, 0, 9}), 0.26);  // repeated
  EXPECT_EQ(buffer.size(), 1U);
  EXPECT_NEAR(buffer.newest()->position.z, 2.0F, 1e-6F);
  for (int i = 3; i < 100; ++i) {
    buffer.Add(At(0.1 * i, {}), 0.1 * i);
  }
  EXPECT_EQ(buffer.size(), PoseBuffer::kCapacity);
}

}  // namespace
}  // namespace game::testing
