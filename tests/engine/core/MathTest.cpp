/*
 * Checks the engine's rotation, angle, scalar and color math against hand-worked values or a
 * second route through the same library. Angles are in degrees. Rotations are compared as
 * quaternions or by the vectors they turn, since different Euler triples can describe one
 * rotation. The tests share no state.
 */
#include <gtest/gtest.h>

#include "engine/core/math/Color.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

TEST(Math, EulerAnglesRoundTripThroughQuaternions) {
  const Vector3 cases[] = {{0, 0, 0},   {10, 20, 30}, {45, 270, 5}, {300, 10, 350},
                           {89, 45, 0}, {0, 180, 0},  {15, 359, 1}, {80, 200, 170}};
  for (const Vector3& e : cases) {
    const Quaternion q = Quaternion::Euler(e);
    const Vector3 back = q.eulerAngles();
    EXPECT_TRUE(engine::Approximately(Quaternion::Euler(back), q))
        << e.x << "," << e.y << "," << e.z << " came back as " << back.x << "," << back.y << ","
        << back.z;
    // Heading can be compared directly because each case's pitch lies within 90 degrees of level
    // (300 is -60). A pitch of 100 could come back as 80 with the heading turned by 180.
    EXPECT_NEAR(engine::DeltaAngle(back.y, e.y), 0.0F, 0.01F);
  }
}

TEST(Math, EulerOrderIsRollThenPitchThenHeading) {
  // Heading 90 turns forward to right; pitch 90 turns forward to down (left-handed, Y up).
  EXPECT_TRUE(
      engine::Approximately(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right()));
  EXPECT_TRUE(
      engine::Approximately(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down()));
  // The rightmost factor acts first: roll 10, then pitch 20, then heading 30. Another order gives
  // a different rotation.
  const Quaternion composed =
      Quaternion::Euler(0, 30, 0) * Quaternion::Euler(20, 0, 0) * Quaternion::Euler(0, 0, 10);
  EXPECT_TRUE(engine::Approximately(Quaternion::Euler(20, 30, 10), composed));
  EXPECT_NEAR(Quaternion::Euler(5, 123, 7).Heading(), 123.0F, 1e-3F);
}

TEST(Math, LookRotationFacesItsDirection) {
  const Vector3 dir = Vector3{1, 0.5F, -2}.normalized();
  EXPECT_TRUE(engine::Approximately(Quaternion::LookRotation(dir) * Vector3::Forward(), dir));
  // Facing dir alone would also allow an upside-down result.
  EXPECT_GT((Quaternion::LookRotation(dir) * Vector3::Up()).y, 0.0F);
}

TEST(Math, AnglesTakeTheShortWayAcrossZero) {
  struct Case {
    float from, to, t, lerp;
  };
  // Results are not wrapped: 350 to 10 is +20, so halfway is 360, and 0 to 270 is -90, giving -45.
  const Case cases[] = {
      {350, 10, 0.5F, 360}, {10, 350, 0.5F, 0}, {0, 270, 0.5F, -45}, {170, -170, 0.5F, 180}};
  for (const Case& c : cases) {
    EXPECT_NEAR(engine::LerpAngle(c.from, c.to, c.t), c.lerp, 1e-3F) << c.from << "->" << c.to;
  }
  EXPECT_NEAR(engine::MoveTowardsAngle(350, 10, 5), 355, 1e-3F);
  EXPECT_NEAR(engine::MoveTowardsAngle(10, 350, 5), 5, 1e-3F);
  // The step of 30 exceeds the 20 degree gap, so it stops on the target.
  EXPECT_NEAR(engine::MoveTowardsAngle(350, 10, 30), 10, 1e-3F);
  EXPECT_NEAR(engine::DeltaAngle(1080, 90), 90, 1e-3F);
  // An exact half turn comes out as +180, not -180.
  EXPECT_NEAR(engine::DeltaAngle(10, 190), 180, 1e-3F);
}

TEST(Math, SignedAngleIsPositiveFromForwardTowardRight) {
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90, 1e-3F);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90, 1e-3F);
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Back()), 180, 1e-3F);
  // A zero vector has no direction; the result must be 0, not NaN.
  EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0F);
}

TEST(Math, ScalarHelpers) {
  EXPECT_EQ(engine::Clamp01(1.5F), 1.0F);
  EXPECT_EQ(engine::Lerp(0, 10, 2), 10.0F);
  EXPECT_EQ(engine::InverseLerp(10, 20, 15), 0.5F);
  // An empty range would otherwise divide by zero.
  EXPECT_EQ(engine::InverseLerp(3, 3, 5), 0.0F);
  EXPECT_NEAR(engine::Repeat(-1, 3), 2, 1e-5F);
  // 3.5 is past the turn at 2, so it folds back to 4 - 3.5 = 0.5.
  EXPECT_NEAR(engine::PingPong(3.5F, 2), 0.5F, 1e-5F);
  EXPECT_EQ(engine::MoveTowards(0, 10, 3), 3.0F);
  EXPECT_EQ(engine::MoveTowards(9, 10, 3), 10.0F);
  EXPECT_TRUE(engine::Approximately(1.0F, 1.0F + 1e-7F));
  EXPECT_FALSE(engine::Approximately(1.0F, 1.001F));
  EXPECT_TRUE(engine::Approximately(Vector3{1, 2, 3}, Vector3{1, 2, 3.000001F}));
  EXPECT_FALSE(engine::Approximately(Vector3{1, 2, 3}, Vector3{1, 2, 3.001F}));
}

TEST(Math, HsvRoundTrip) {
  const engine::Color c{0.2F, 0.6F, 0.9F, 1.0F};
  float h = 0, s = 0, v = 0;
  engine::Color::RGBToHSV(c, h, s, v);
  EXPECT_TRUE(engine::Approximately(engine::Color::HSVToRGB(h, s, v), c));
}

}  // namespace
