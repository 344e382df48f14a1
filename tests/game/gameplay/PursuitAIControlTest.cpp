/*
 * Puts police cars and a player into a physics scene and checks how the driver finds, notices,
 * follows and avoids. The target comes from the target manager, and noticing it sets InPursuit,
 * which the tests also set by hand to skip that stage. Breadcrumbs in track then lead the car from
 * 40 m on, while nearer the target itself does. Most tests freeze both cars and change the
 * driver's public state between frames; two let the cars really drive. Those that loop over cases
 * destroy their cars and step once before the next case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/PursuitAIConfig.h"
#include "game/gameplay/PursuitAIControl.h"
#include "kit/CarController.h"
#include "tests/game/gameplay/PursuitFixture.h"

namespace gameplay_tests {
namespace {

using PursuitAIControlTest = PursuitTest;

TEST_F(PursuitAIControlTest, StartUpTakesThePursuitAssetOrTheDefaults) {
  game::PursuitAIControl& plain = SpawnPolice({0.0F, 0.0F, 0.0F});
  game::PursuitAIControl& tuned = SpawnPolice({10.0F, 0.0F, 0.0F});
  const std::optional<game::PursuitAIConfig> asset =
      engine::Resources::Load<game::PursuitAIConfig>("AI/PursuitAI");
  ASSERT_TRUE(asset.has_value());
  auto custom = std::make_shared<game::PursuitAIConfig>(*asset);
  // Two values differ from the asset and MinSpeed stays as loaded, so the checks show both that
  // changes are used and that the rest comes through.
  custom->VisibilityAreaIgnoreObstacle = 12.0F;
  custom->HitDellayTime = 2.0F;
  tuned.settings = custom;
  // A plain kit asset carries no pursuit settings: the defaults hold.
  plain.settings = std::make_shared<kit::AISettings>();
  // The settings are given before this first frame because start-up derives values from them, such
  // as the squared radius: 12 m gives 144.
  Step(2);

  EXPECT_EQ(plain.ObstacleHitMask(), 179457);
  EXPECT_EQ(plain.HitPointHeight(), 0.5F);
  EXPECT_EQ(plain.VisibilityArea(), 150.0F);
  EXPECT_EQ(plain.VisibilityAreaIgnoreObstacle(), 30.0F);
  EXPECT_EQ(plain.HitDellayTime(), 5.0F);
  EXPECT_EQ(plain.VisibilityAreaIgnoreObstacleSqr, 900.0F);
  EXPECT_EQ(tuned.VisibilityAreaIgnoreObstacleSqr, 144.0F);
  EXPECT_EQ(tuned.HitDellayTime(), 2.0F);
  EXPECT_EQ(tuned.MinSpeed(), asset->minSpeed);

  // Half the longest side plus 0.1 m: a car 4.4 m long would give 2.3 m, just outside its own
  // body.
  const engine::Vector3 size = plain.car()->bounds().size();
  EXPECT_NEAR(plain.StartHitPointDistance,
              0.5F * std::fmax(size.x, std::fmax(size.y, size.z)) + 0.1F, 1e-4F);
  EXPECT_GT(plain.StartHitPointDistance, 2.0F) << "half a car's length and a bit";
  EXPECT_EQ(plain.aifov.reference.Get(), &plain.transform());
  EXPECT_EQ(plain.aifov.fovAngle, 30.0F) << "the scene's angle is kept";
}

TEST_F(PursuitAIControlTest, WithoutATargetTheOutputsStayAndTheManagerIsAskedEachFrame) {
  // Takes away the fixture's manager, so there is nothing to supply a target.
  manager_->gameObject().SetActive(false);
  engine::Destroy(manager_->gameObject());
  game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F});
  Step(10);
  EXPECT_FALSE(police.TargetRB);
  EXPECT_EQ(police.steering, 0.0F);
  EXPECT_EQ(police.throttle, 0.0F);
  EXPECT_FALSE(police.handbrake);

  auto& manager = engine::GameObject::Create("Manager2").AddComponent<game::TargetManager>();
  // The fixture's pointer still names the destroyed manager, so it is moved to the new one before
  // the player is spawned.
  manager_ = &manager;
  kit::CarController& player = SpawnPlayer({0.0F, 0.0F, 50.0F});
  Step(2);
  EXPECT_EQ(police.TargetRB.Get(), &player);
}

// The chased car goes in the middle of a chase (wrecked, or the player swapped cars): the
// driver holds its outputs, asks the target manager every frame and takes the next car.
TEST_F(PursuitAIControlTest, TheTargetDestroyedMidChaseIsReplacedByTheManagersNextCar) {
  game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F});
  kit::CarController& first = SpawnPlayer({0.0F, 0.0F, 25.0F});
  // At 25 m the player is inside the 30 m radius, so the chase starts without waiting for a sight
  // ray.
  Step(30);
  ASSERT_TRUE(police.InPursuit);
  ASSERT_EQ(police.TargetRB.Get(), &first);
  engine::Destroy(first.gameObject());
  Step(5);
  EXPECT_FALSE(police.TargetRB);
  // Read five frames after the loss and compared five frames later: the outputs keep their last
  // values, they are not set to zero.
  const float steering = police.steering;
  const float throttle = police.throttle;
  Step(5);
  EXPECT_EQ(police.steering, steering);
  EXPECT_EQ(police.throttle, throttle);
  kit::CarController& second = SpawnPlayer({30.0F, 0.0F, 40.0F});
  Step(2);
  EXPECT_EQ(police.TargetRB.Get(), &second);
  Step(10);
  // The first car was at x = 0, so an aim point well to the right can only belong to the second.
  EXPECT_GT(police.TargetPoint.x, 5.0F) << "heading for the new car";
  EXPECT_FALSE(log().Contains(engine::LogLevel::kException, ""));
  EXPECT_FALSE(log().Contains(engine::LogLevel::kError, ""));
}

// Both cars frozen, so the distance is exactly what the case says.
TEST_F(PursuitAIControlTest, HaltsBesideTheTargetAtSevenAndDrivesJustBeyond) {
  struct Case {
    float distance;
    bool halts;
  };
  // The limit belongs to halting: exactly 7 m stops the car, one centimetre more lets it drive.
  for (const Case c : {Case{7.0F, true}, Case{7.01F, false}}) {
    SCOPED_TRACE(c.distance);
    game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
    kit::CarController& player = SpawnPlayer({0.0F, 0.0F, c.distance}, 0.0F, true);
    Step(3);
    EXPECT_EQ(police.handbrake, c.halts);
    if (c.halts) {
      EXPECT_EQ(police.desiredSpeed, 0.0F);
      EXPECT_EQ(police.throttle, 0.0F);
      EXPECT_EQ(police.steering, 0.0F);
    } else {
      ASSERT_TRUE(police.InPursuit) << "noticed inside the ignore-obstacle radius";
      EXPECT_EQ(police.throttle, 1.0F) << "a standing car chasing gets full throttle";
      // A frozen target has no velocity, so the aim point gets no lead and sits on the car.
      EXPECT_EQ(police.TargetPoint.z, player.transform().position().z);
    }
    // Both cars go before the next case puts new ones in the same area, where they would disturb
    // the rays and the choice of target.
    engine::Destroy(police.gameObject());
    engine::Destroy(player.gameObject());
    Step();
  }
}

// A police car that has halted wants speed 0: standing, that must give no throttle, not 0 ÷ 0.
TEST_F(PursuitAIControlTest, AHaltedCarStandingStillGetsNoThrottleWhenTheTargetMovesOff) {
  game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
  kit::CarController& player = SpawnPlayer({0.0F, 0.0F, 12.0F}, 0.0F, true);
  Step(3);
  ASSERT_TRUE(police.InPursuit);
  // 6 m is inside the 7 m halting distance, which sets the desired speed to 0. Back at 12 m the
  // car may drive, but no breadcrumb leads at that range, so nothing replaces the 0.
  player.transform().SetPosition({0.0F, 0.0F, 6.0F});
  Step();
  ASSERT_TRUE(police.handbrake);
  player.transform().SetPosition({0.0F, 0.0F, 12.0F});
  Step();
  EXPECT_EQ(police.desiredSpeed, 0.0F);
  EXPECT_EQ(police.throttle, 0.0F);
  // The equality above fails on NaN as well; this line names the cause.
  EXPECT_FALSE(std::isnan(police.throttle));
}

TEST_F(PursuitAIControlTest, FromFortyOnTheOldestOfTwoBreadcrumbsLeadsAtItsSpeed) {
  struct Case {
    float distance;
    int crumbs;
    bool followsCrumb;
  };
  const engine::Vector3 oldest{15.0F, 0.0F, 20.0F};
  // Following a breadcrumb needs both 40 m or more and at least two of them. The first case lacks
  // the distance, the last lacks the second breadcrumb.
  for (const Case c : {Case{39.0F, 2, false}, Case{40.0F, 2, true}, Case{60.0F, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.distance << " m, " << c.crumbs << " breadcrumbs");
    game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
    kit::CarController& player = SpawnPlayer({0.0F, 0.0F, c.distance}, 0.0F, true);
    Step(2);
    // Set by hand, since these distances lie outside the 30 m radius and the first sight ray is
    // still seconds away.
    police.InPursuit = true;
    police.track = {game::Track{oldest, 9.0F}, game::Track{{0.0F, 0.0F, 30.0F}, 4.0F}};
    // Cutting to one keeps the oldest, which stands at the front.
    police.track.resize(static_cast<std::size_t>(c.crumbs));
    // A value that neither breadcrumb carries, so the checks can tell a kept speed from a followed
    // one.
    police.desiredSpeed = 3.0F;
    Step();
    if (c.followsCrumb) {
      EXPECT_EQ(police.TargetPoint, oldest);
      EXPECT_EQ(police.desiredSpeed, 9.0F);
    } else {
      EXPECT_EQ(police.TargetPoint, player.transform().position());
      EXPECT_EQ(police.desiredSpeed, 3.0F) << "keeps its last value";
    }
    engine::Destroy(police.gameObject());
    engine::Destroy(player.gameObject());
    Step();
  }
}

TEST_F(PursuitAIControlTest, ReachingTheLeadingBreadcrumbDropsIt) {
  game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
  SpawnPlayer({0.0F, 0.0F, 80.0F}, 0.0F, true);
  Step(2);
  police.InPursuit = true;
  // The first breadcrumb is 9 m away, near enough to count as reached, and the next is 30 m away.
  // Dropping the front makes the one with speed 6 the leader.
  police.track = {game::Track{{0.0F, 0.0F, 9.0F}, 5.0F}, game::Track{{0.0F, 0.0F, 30.0F}, 6.0F},
                  game::Track{{0.0F, 0.0F, 50.0F}, 7.0F}};
  Step();
  ASSERT_EQ(police.track.size(), 2U);
  EXPECT_EQ(police.track.front().speed, 6.0F);
}

// A real chase: the player drives off at about 12 m/s; breadcrumbs come 2.5 s apart, each with
// 1.5 times the player's speed at that frame, and the police car follows at their speed.
TEST_F(PursuitAIControlTest, BreadcrumbsComeEveryTwoAndAHalfSecondsAtOneAndAHalfTimesTheSpeed) {
  game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F});
  kit::CarController& player = SpawnPlayer({0.0F, 0.0F, 20.0F});
  std::vector<float> times;
  std::vector<float> speeds;
  std::vector<float> expected;
  // A place no car gets to, so the first breadcrumb always counts as new.
  engine::Vector3 last{1e9F, 0.0F, 0.0F};
  float farthest = 0.0F;
  // 16 s at 60 frames a second.
  for (int frame = 0; frame < 60 * 16; ++frame) {
    const float speed = player.currentSpeed();
    // Throttle in proportion to the missing speed: full up to about 8.7 m/s, 0.6 at 10 m/s and
    // none from 12 m/s on, where the clamp also prevents braking.
    player.input() =
        kit::VehicleInput{0.0F, engine::Clamp(0.3F * (12.0F - speed), 0.0F, 1.0F), false, false};
    Step();
    // A new breadcrumb is recognised by the changed position of the last entry. The size would not
    // do, as entries are also dropped from the front.
    if (!police.track.empty() && !(police.track.back().pos == last)) {
      last = police.track.back().pos;
      times.push_back(engine::Time::time());
      speeds.push_back(police.track.back().speed);
      // The first breadcrumb carries the player's plain speed and later ones 1.5 times it. The
      // time was pushed just above, so a size of 1 means the first.
      expected.push_back(times.size() == 1 ? player.currentSpeed() : 1.5F * player.currentSpeed());
    }
    farthest = std::fmax(farthest, police.transform().position().z);
  }
  // 16 s at one every 2.5 s leaves room for six, and five allow for the start of the chase.
  ASSERT_GE(times.size(), 5U);
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_FLOAT_EQ(speeds[i], expected[i]) << "breadcrumb " << i;
    // Gaps are checked from the third breadcrumb on; the one between the first two is left out.
    if (i >= 2) {
      // The timer runs out on the frame after 2.5 s; the ray is cast on the next.
      EXPECT_GE(times[i] - times[i - 1], 2.5F) << "breadcrumb " << i;
      EXPECT_LE(times[i] - times[i - 1], 2.55F) << "breadcrumb " << i;
    }
  }
  // 15 is 1.5 × 10 m/s, below the 18 that a steady 12 m/s would give.
  EXPECT_GT(speeds.back(), 15.0F);
  EXPECT_LE(police.track.size(), 25U);
  EXPECT_GT(farthest, 100.0F) << "the police car followed";
}

TEST_F(PursuitAIControlTest, TheTrackKeepsAtMostTwentyFiveBreadcrumbs) {
  game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
  SpawnPlayer({0.0F, 0.0F, 20.0F}, 0.0F, true);
  Step(2);
  ASSERT_TRUE(police.InPursuit);
  // One short of the limit, so the next frame fills the track and the one after finds it full.
  police.track.assign(24, game::Track{{100.0F, 0.0F, 100.0F}, 3.0F});
  // An expired timer makes a breadcrumb due at once, without 2.5 s of frames.
  police.timer = 0.0F;
  Step();
  ASSERT_EQ(police.track.size(), 25U) << "the 25th goes in";
  const engine::Vector3 newest = police.track.back().pos;
  EXPECT_EQ(police.timer, 2.5F);
  police.timer = 0.0F;
  Step();
  EXPECT_EQ(police.track.size(), 25U) << "a full track drops the new point";
  EXPECT_EQ(police.track.back().pos, newest);
  // The timer starts again even when the point was dropped, so a full track is not tried anew on
  // every frame.
  EXPECT_EQ(police.timer, 2.5F);
}

TEST_F(PursuitAIControlTest, InsideThirtyTheTargetIsNoticedThroughAWallAndBehind) {
  struct Case {
    engine::Vector3 player;
    bool noticed;
  };
  for (const Case c : {Case{{0.0F, 0.0F, 29.0F}, true}, Case{{0.0F, 0.0F, -29.0F}, true},
                       Case{{0.0F, 0.0F, 31.0F}, false}}) {
    SCOPED_TRACE(c.player.z);
    game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
    kit::CarController& player = SpawnPlayer(c.player, 0.0F, true);
    // Halfway between the cars, in front of or behind the police car to match the case.
    engine::GameObject& wall = Wall({0.0F, 2.0F, c.player.z * 0.5F}, {20.0F, 4.0F, 1.0F});
    // Past the first line-of-sight ray, which meets the wall.
    StepSeconds(6.0);
    EXPECT_EQ(police.InPursuit, c.noticed);
    engine::Destroy(police.gameObject());
    engine::Destroy(player.gameObject());
    engine::Destroy(wall);
    Step();
  }
}

TEST_F(PursuitAIControlTest, TheRayNoticesATargetAheadButNotOneBehind) {
  for (const float z : {60.0F, -60.0F}) {
    SCOPED_TRACE(z);
    game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
    kit::CarController& player = SpawnPlayer({0.0F, 0.0F, z}, 0.0F, true);
    // The first ray comes after the 5 s delay, so this run includes it and ends before a second.
    StepSeconds(5.5);
    ASSERT_GT(police.LastHitTime, 0.0F) << "a ray was cast";
    EXPECT_EQ(police.Hit.rigidbody, player.rigidbody()) << "in plain sight either way";
    // The ray hits the player in both cases, so a hit alone is not enough: the target must also be
    // ahead.
    EXPECT_EQ(police.InPursuit, z > 0.0F);
    engine::Destroy(police.gameObject());
    engine::Destroy(player.gameObject());
    Step();
  }
}

// The wall goes just after a ray met it: the next ray, a delay later, is the one that sees.
TEST_F(PursuitAIControlTest, OneLineOfSightRayPerHitDelay) {
  game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
  SpawnPlayer({0.0F, 0.0F, 60.0F}, 0.0F, true);
  engine::GameObject& wall = Wall({0.0F, 2.0F, 30.0F}, {20.0F, 4.0F, 1.0F});
  std::vector<float> rays;
  // A changed LastHitTime is the sign that a ray was cast, and each change is recorded once.
  float lastHit = police.LastHitTime;
  const auto run = [&](double seconds) {
    // The end is kept as a double, like the clock it is compared with, so the short runs below
    // stop on the right frame.
    const double end = engine::Time::timeAsDouble() + seconds;
    while (engine::Time::timeAsDouble() < end) {
      Step();
      if (police.LastHitTime != lastHit) rays.push_back(lastHit = police.LastHitTime);
    }
  };
  run(5.2);
  ASSERT_EQ(rays.size(), 1U);
  EXPECT_NEAR(rays[0], 5.0F, 0.02F);
  ASSERT_FALSE(police.InPursuit) << "the wall hides the player";
  engine::Destroy(wall);
  run(4.7);  // up to 9.9 s
  EXPECT_FALSE(police.InPursuit) << "no ray before the delay is up";
  EXPECT_EQ(rays.size(), 1U);
  // To about 10.1 s, just past the second ray, which is due 5 s after the first.
  run(0.2);
  EXPECT_TRUE(police.InPursuit);
  ASSERT_EQ(rays.size(), 2U);
  EXPECT_NEAR(rays[1] - rays[0], 5.0F, 0.02F);
}

TEST_F(PursuitAIControlTest, TheViewConeNoticesAndLogs) {
  game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
  // At 82 m the player is beyond the 30 m radius, and three frames are too few for the first ray,
  // so only the cone can notice it.
  police.aifov.maxDistance = 100.0F;
  SpawnPlayer({20.0F, 0.0F, 80.0F}, 0.0F, true);  // 14° off forward, 82 m away
  Step(3);
  EXPECT_TRUE(police.InPursuit);
  // The message for noticing comes once, while the state of the cone is logged again on later
  // frames.
  EXPECT_EQ(log().Count("target in fov"), 1);
  EXPECT_GE(log().Count("Target On Fov: True"), 2);
  // 14° now falls outside the cone, yet the pursuit goes on.
  police.aifov.fovAngle = 10.0F;
  Step();
  EXPECT_GE(log().Count("Target On Fov: False"), 1);
  EXPECT_TRUE(police.InPursuit) << "once noticed, for good";
}

TEST_F(PursuitAIControlTest, WithinTenTheFeelersAreNotCast) {
  struct Case {
    float distance;
    bool feelers;
  };
  for (const Case c : {Case{9.5F, false}, Case{10.5F, true}}) {
    SCOPED_TRACE(c.distance);
    game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
    kit::CarController& player = SpawnPlayer({0.0F, 0.0F, c.distance}, 0.0F, true);
    // Across the right feeler's path only, 5 m out.
    engine::GameObject& wall = Wall({4.0F, 1.0F, 5.0F}, {3.0F, 2.0F, 0.5F});
    Step(2);
    // With 0 passed in, any steering that comes out is the feelers' doing.
    const float straight = police.SteerLogic(0.0F);
    const float angled = police.SteerLogic(10.0F);
    const float lock = police.car()->steerConfig->maxSteerAngle;
    if (c.feelers) {
      EXPECT_LT(straight, -0.5F) << "the right feeler turns it left";
    } else {
      EXPECT_EQ(straight, 0.0F);
      // Without feelers the wanted angle is simply scaled by the steering lock: if the lock were
      // 40° and the multiplier 1, 10° would give 0.25.
      EXPECT_FLOAT_EQ(angled, engine::Clamp(10.0F / lock * police.SteerMultiplier(), -1.0F, 1.0F));
    }
    engine::Destroy(police.gameObject());
    engine::Destroy(player.gameObject());
    engine::Destroy(wall);
    Step();
  }
}

TEST_F(PursuitAIControlTest, FeelersPushAwayByHowCloseTheHitIs) {
  game::PursuitAIControl& police = SpawnPolice({0.0F, 0.0F, 0.0F}, 0.0F, true);
  SpawnPlayer({0.0F, 0.0F, 60.0F}, 0.0F, true);
  engine::GameObject& right = Wall({4.0F, 1.0F, 6.0F}, {3.0F, 2.0F, 0.5F});
  Step(2);
  // Kept as the measure for the mirrored wall, which has to push just as hard to the other side.
  const float rightOnly = police.SteerLogic(0.0F);
  EXPECT_LT(rightOnly, 0.0F);
  Wall({-4.0F, 1.0F, 6.0F}, {3.0F, 2.0F, 0.5F});
  Step();
  EXPECT_NEAR(police.SteerLogic(0.0F), 0.0F, 1e-4F) << "mirrored walls cancel";
  // Leaves only the left wall, so the result should be the first one with its sign turned.
  engine::Destroy(right);
  Step();
  EXPECT_NEAR(police.SteerLogic(0.0F), -rightOnly, 1e-4F);
}

// Nose against a wall with the target beyond it: the car waits the stuck time (counted one
// fixed step per frame), backs out for the reversing time, and, stuck again within the reset
// window, is reset.
TEST_F(PursuitAIControlTest, StuckThenReversesThenResets) {
  kit::CarController& player = SpawnPlayer({0.0F, 0.0F, 20.0F}, 0.0F, true);
  // Built without the driver, which is added only after the wait below, so none of its timers run
  // during those seconds.
  kit::CarController& car = Place(factory().Build(1), {0.0F, 0.0F, 0.0F}, 0.0F);
  // The wall's near face is at z = 2.7, right in front of the nose, and the player stands beyond
  // it at 20.
  Wall({0.0F, 1.5F, 3.2F}, {8.0F, 3.0F, 1.0F});
  auto settings = std::make_shared<game::PursuitAIConfig>();
  settings->stuckWaitTime = 2.0F;
  settings->reversingTime = 1.5F;
  settings->resetWindow = 10.0F;
  // The first reversing counts from the start of the game: begin past the window.
  StepSeconds(10.5);
  auto& police = car.gameObject().AddComponent<game::PursuitAIControl>();
  // Closes the view cone; the player is noticed through the wall because 20 m is inside the 30 m
  // radius.
  police.aifov.maxDistance = 0.0F;
  police.settings = settings;
  (void)player;

  int frame = 0;
  int reverseAt = -1;
  int forwardAgainAt = -1;
  int resetAt = -1;
  float reverseThrottle = 0.0F;
  float lowest = 0.0F;  // z after the reversing
  int stuckFrom = -1;
  float zAtReverse = 0.0F;
  float zBack = 0.0F;
  // Gives up after 20 s of frames, so a car that is never reset fails the checks below instead of
  // looping forever.
  while (frame < 60 * 20 && resetAt < 0) {
    // Height before the frame: a reset lifts the car by more than 0.3 m within one frame, which
    // driving on flat ground does not.
    const float y = car.transform().position().y;
    Step();
    ++frame;
    if (reverseAt < 0 && police.Reverse) {
      reverseAt = frame;
      reverseThrottle = police.throttle;
      zAtReverse = car.transform().position().z;
    } else if (reverseAt >= 0 && forwardAgainAt < 0 && !police.Reverse) {
      forwardAgainAt = frame;
      zBack = car.transform().position().z;
      EXPECT_NEAR(police.LastReverceTime, engine::Time::time(), 1e-4F);
    }
    if (forwardAgainAt >= 0 && car.transform().position().y > y + 0.3F) resetAt = frame;
    if (forwardAgainAt >= 0) lowest = std::fmin(lowest, car.transform().position().z);
    // ReverseTimer stays at 0 while the car is not stuck, so the last such frame marks where the
    // waiting begins.
    if (reverseAt < 0 && police.ReverseTimer == 0.0F) stuckFrom = frame;  // last unstuck frame
  }
  ASSERT_GT(reverseAt, 0) << "never backed out";
  // 2 s of 0.02 s counts, one a frame.
  EXPECT_NEAR(reverseAt - stuckFrom, 101, 1);
  EXPECT_LT(reverseThrottle, 0.0F) << "the outputs are negated";
  ASSERT_GT(forwardAgainAt, 0);
  // 1.5 / 0.02 is 75 counts, and one more frame passes the limit. At 60 frames a second that is
  // about 1.27 s on the clock, less than the setting suggests.
  EXPECT_NEAR(forwardAgainAt - reverseAt, 76, 2) << "1.5 s of fixed-step counts";
  EXPECT_LT(zBack, zAtReverse - 0.3F) << "it did back out";
  EXPECT_GT(lowest, zBack - 3.0F) << "after the reversing it heads forward again";
  ASSERT_GT(resetAt, 0) << "stuck again within the window, it must be reset";
  // The reset also ends the stuck state, so the car starts over with a fresh count.
  EXPECT_FALSE(police.Reverse);
  EXPECT_EQ(police.ReverseTimer, 0.0F);
}

}  // namespace
}  // namespace gameplay_tests
