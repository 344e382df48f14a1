/*
 * Police cars built from car model 1 are run against a player car, and their steering, throttle,
 * handbrake and InPursuit are read after a set number of frames. SpawnCop hands the chased body
 * straight to the cop, so no manager has to find it. The sight and aiming tests then freeze the
 * cop as kinematic, which leaves every distance under the test's control.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/CopAiControl.h"
#include "kit/CarController.h"
#include "tests/game/gameplay/PursuitFixture.h"

namespace gameplay_tests {
namespace {

class CopAiControlTest : public PursuitTest {
 protected:
  game::CopAiControl& SpawnCop(engine::Vector3 at, kit::CarController& chased) {
    kit::CarController& car = Place(factory().Build(1), at, 0.0F);
    auto& cop = car.gameObject().AddComponent<game::CopAiControl>();
    cop.TargetRB = engine::Ref<engine::Rigidbody>(chased.rigidbody());
    return cop;
  }
};

TEST_F(CopAiControlTest, GetsTheSharedStartUpAndLeavesItsOutputsWithoutATarget) {
  kit::CarController& player = SpawnPlayer({0.0F, 0.0F, 100.0F});
  game::CopAiControl& cop = SpawnCop({0.0F, 0.0F, 0.0F}, player);
  game::CopAiControl& lonely = SpawnCop({20.0F, 0.0F, 0.0F}, player);
  // Cleared before the first frame, so this cop never computes outputs from a target.
  lonely.TargetRB = nullptr;
  Step(3);
  // 900 is 30 m squared: a target 29 m away squares to 841 and lies inside, one 60 m away squares
  // to 3600 and lies outside.
  EXPECT_EQ(cop.VisibilityAreaIgnoreObstacleSqr, 900.0F);
  EXPECT_GT(cop.StartHitPointDistance, 2.0F);
  EXPECT_EQ(lonely.throttle, 0.0F);
  EXPECT_FALSE(lonely.handbrake);
  EXPECT_FALSE(lonely.InPursuit);
}

// Every frame it looks: a wall cutting the line of sight ends the chase, removing it brings it
// back, and inside the ignore-obstacle radius the wall does not matter.
TEST_F(CopAiControlTest, LosesAndRegainsTheTargetBySightEveryFrame) {
  kit::CarController& player = SpawnPlayer({0.0F, 0.0F, 60.0F}, 0.0F, true);
  game::CopAiControl& cop = SpawnCop({0.0F, 0.0F, 0.0F}, player);
  cop.GetComponent<engine::Rigidbody>()->isKinematic = true;
  Step(2);
  EXPECT_TRUE(cop.InPursuit) << "in plain sight ahead, no delay";
  engine::GameObject& wall = Wall({0.0F, 2.0F, 30.0F}, {20.0F, 4.0F, 1.0F});
  Step();
  EXPECT_FALSE(cop.InPursuit) << "lost behind the wall";
  Step();
  EXPECT_TRUE(cop.handbrake) << "not pursuing: it stops";
  player.transform().SetPosition({0.0F, 0.0F, 29.0F});
  Step();
  EXPECT_TRUE(cop.InPursuit) << "close enough to ignore the wall";
  engine::Destroy(wall);
  player.transform().SetPosition({0.0F, 0.0F, -60.0F});
  Step();
  EXPECT_TRUE(cop.InPursuit) << "a pursuing cop keeps a target behind it in sight";
  // Only the flag changes here, the positions stay, so the next result shows that keeping a target
  // and noticing one follow different rules.
  cop.InPursuit = false;
  Step();
  EXPECT_FALSE(cop.InPursuit) << "but does not notice one there";
}

// The aim point and the turn point lead the target by its velocity.
TEST_F(CopAiControlTest, AimsAheadOfAMovingTarget) {
  kit::CarController& player = SpawnPlayer({0.0F, 0.0F, 60.0F});
  game::CopAiControl& cop = SpawnCop({0.0F, 0.0F, 0.0F}, player);
  Step(2);
  player.rigidbody()->isKinematic = true;
  cop.GetComponent<engine::Rigidbody>()->isKinematic = true;
  cop.InPursuit = true;
  // Moving sideways at 10 m/s, faked through a kinematic body's derived velocity.
  for (int i = 0; i < 5; ++i) {
    const engine::Vector3 p = player.transform().position();
    // At 60 frames a second this is a sixth of a metre a frame, about 0.83 m over the five frames.
    player.transform().SetPosition(p + engine::Vector3{10.0F / 60.0F, 0.0F, 0.0F});
    Step();
  }
  const engine::Vector3 v = player.rigidbody()->velocity();
  // Without this guard a velocity of zero would satisfy both lead checks below with no lead at
  // all.
  ASSERT_GT(v.x, 5.0F);
  const engine::Vector3 at = player.transform().position();
  EXPECT_NEAR(cop.TargetPoint.x, at.x + v.x * cop.TargetPointSpeedFactor(), 1e-3F);
  EXPECT_NEAR(cop.TurnPredictionPoint.x, at.x + v.x * cop.TurnPredictionSpeedFactor(), 1e-3F);
  EXPECT_GT(cop.steering, 0.0F) << "towards the right, where the target goes";
  EXPECT_FALSE(cop.handbrake);
  EXPECT_EQ(cop.throttle, 1.0F) << "standing: full throttle";
}

}  // namespace
}  // namespace gameplay_tests
