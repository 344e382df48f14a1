/*
 * Feeds a SceneScaleController made-up frame times against a 60 Hz budget and checks the scale it
 * answers with. The controller keeps state between updates, so in the first test each phase starts
 * where the one before left off, and their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/SceneScaleController.h"

namespace {

using engine::SceneScaleController;

constexpr double kBudget = 1.0 / 60.0;

float Frames(SceneScaleController& c, double frameSeconds, int frames) {
  for (int i = 0; i < frames; ++i)
    c.Update(frameSeconds, kBudget);
  return c.scale();
}

// However slow or fast the frames, the scale stays within 0.5..1 in whole steps, shrinks while
// over budget, grows back once well under it, and holds in between.
TEST(SceneScaleControllerTest, TheScaleFollowsTheFrameTimeWithinItsBounds) {
  SceneScaleController c;
  EXPECT_EQ(Frames(c, kBudget * 0.5, 200), 1.0F) << "never above full size";
  EXPECT_EQ(Frames(c, kBudget * 0.95, 200), 1.0F) << "on budget: holds";

  // If cost follows pixel area, 1.6 times the budget leaves room for 1 / 1.6 = 0.625 of the area,
  // about 0.79 of each side, hence the 0.7 bound.
  const float first = Frames(c, kBudget * 1.6, SceneScaleController::kSettleFrames);
  EXPECT_LT(first, 1.0F);
  EXPECT_GE(first, 0.7F) << "aims at the area that fits, not straight to the floor";
  EXPECT_EQ(Frames(c, kBudget * 50.0, 1000), SceneScaleController::kMinScale) << "never below half";

  const float held = Frames(c, kBudget * 0.9, 500);
  EXPECT_EQ(held, SceneScaleController::kMinScale) << "between the marks it holds";
  float last = held;
  // Twelve rounds of at most one step must cover 0.5 to 1, so a kStep below about 0.042 would need
  // more rounds.
  for (int i = 0; i < 12; ++i) {
    const float now = Frames(c, kBudget * 0.3, SceneScaleController::kSettleFrames);
    EXPECT_GE(now, last);
    EXPECT_LE(now - last, SceneScaleController::kStep + 1e-6F) << "grows back a step at a time";
    const float steps = now / SceneScaleController::kStep;
    EXPECT_NEAR(steps, std::round(steps), 1e-4F);
    last = now;
  }
  EXPECT_EQ(last, 1.0F);
}

TEST(SceneScaleControllerTest, NonsenseFiguresAreIgnoredAndResetIsFullSize) {
  SceneScaleController c;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 100; ++i) {
    c.Update(nan, kBudget);
    c.Update(inf, kBudget);
    c.Update(-1.0, kBudget);
    // A frame of three budgets would shrink the scale if the bad budget were not rejected.
    c.Update(0.05, 0.0);
    c.Update(0.05, nan);
  }
  EXPECT_EQ(c.scale(), 1.0F);
  Frames(c, kBudget * 4.0, 200);
  EXPECT_LT(c.scale(), 1.0F);
  c.Reset();
  EXPECT_EQ(c.scale(), 1.0F);
}

}  // namespace
