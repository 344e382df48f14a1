/*
 * Runs tweens through a simulated engine and checks the values they write, the callbacks they fire
 * and when they stop. A tween is created through Tweens, configured by chained calls on its
 * handle, and then advanced by the fixture's Step, so nothing moves until a test steps frames.
 * Most expectations are the ease curve's value at the stepped time, scaled between start and end.
 * The later tests cover lifetime: killing, destroyed targets and owners, exceptions, and callbacks
 * that change or start tweens while the manager is updating.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tweens;
using engine::Vector3;

// For tweens tied to no component: no owner's destruction ends them, and their log entries carry
// no object name.
const engine::TweenOwner kNobody = engine::TweenOwner::None();

// 60 frames per simulated second, so 15 frames are a quarter of a one-second tween.
class TweenTest : public testing_support::EngineTest {
 protected:
  // A tween of `value` from its current value to `end` over one second.
  engine::Tween Of(float end, float seconds = 1.0F) {
    // The start is not passed in: the tween reads it through the getter when it begins, so a
    // change to `value` before then moves the starting point.
    return Tweens::To(
        kNobody, [this] { return value; }, [this](float v) { value = v; }, end, seconds);
  }

  float value = 0.0F;
};

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(EaseCurves, MatchKnownValues) {
  // Points where the curves are easy to work out by hand. In-out quad at 0.75 is 1 - 2 * 0.25 *
  // 0.25 = 0.875; in-bounce at 0.5 mirrors out-bounce, 1 - 0.765625 = 0.234375, and in-out bounce
  // at 0.25 is half of that. The back and elastic rows leave the 0..1 range on purpose, so results
  // must not be clamped.
  const EaseCase cases[] = {
      {Ease::kLinear, 0.25F, 0.25F},         {Ease::kInQuad, 0.5F, 0.25F},
      {Ease::kOutQuad, 0.5F, 0.75F},         {Ease::kInOutQuad, 0.25F, 0.125F},
      {Ease::kInOutQuad, 0.75F, 0.875F},     {Ease::kInCubic, 0.5F, 0.125F},
      {Ease::kOutCubic, 0.5F, 0.875F},       {Ease::kInOutCubic, 0.25F, 0.0625F},
      {Ease::kInSine, 0.5F, 0.2928932F},     {Ease::kOutSine, 0.5F, 0.7071068F},
      {Ease::kInOutSine, 0.25F, 0.1464466F}, {Ease::kInBack, 0.5F, -0.0876975F},
      {Ease::kOutBack, 0.5F, 1.0876975F},    {Ease::kInOutBack, 0.25F, -0.0996818F},
      {Ease::kInOutBack, 0.5F, 0.5F},        {Ease::kInOutBack, 0.75F, 1.0996818F},
      {Ease::kOutElastic, 0.1F, 1.25F},      {Ease::kOutBounce, 0.5F, 0.765625F},
      {Ease::kInBounce, 0.5F, 0.234375F},    {Ease::kInOutBounce, 0.25F, 0.1171875F},
  };
  for (const EaseCase& c : cases) {
    EXPECT_NEAR(engine::EaseValue(c.ease, c.t), c.expected, 1e-5F)
        << "ease " << static_cast<int>(c.ease) << " at " << c.t;
  }
}

TEST(EaseCurves, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, which relies on kInOutBounce being the last value; a curve added
  // after it would not be covered.
  for (int i = 0; i <= static_cast<int>(Ease::kInOutBounce); ++i) {
    const auto ease = static_cast<Ease>(i);
    EXPECT_NEAR(engine::EaseValue(ease, 0.0F), 0.0F, 1e-6F) << "ease " << i;
    EXPECT_NEAR(engine::EaseValue(ease, 1.0F), 1.0F, 1e-6F) << "ease " << i;
    EXPECT_NEAR(engine::EaseValue(ease, 2.0F), 1.0F, 1e-6F) << "clamped, ease " << i;
  }
}

TEST_F(TweenTest, FollowsItsEaseOverTheDuration) {
  // This curve undershoots and overshoots, so the value passes -9.97 and 109.97 before it lands
  // exactly on 100.
  Of(100.0F).Ease(Ease::kInOutBack);
  Step(15);
  EXPECT_NEAR(value, -9.96818F, 1e-2F);
  Step(15);
  EXPECT_NEAR(value, 50.0F, 1e-2F);
  Step(15);
  EXPECT_NEAR(value, 109.96818F, 1e-2F);
  Step(15);
  EXPECT_FLOAT_EQ(value, 100.0F);
}

TEST_F(TweenTest, DefaultsToOutQuadFromTheValueFoundAtStart) {
  value = 20.0F;
  // No Ease call here: a linear default would give 70 at half time instead of 95.
  Of(120.0F);
  Step(30);
  EXPECT_NEAR(value, 95.0F, 1e-2F);  // 20 + 100 * 0.75
}

TEST_F(TweenTest, DelayHoldsTheTweenAndItStartsFromTheValueThen) {
  value = 10.0F;
  engine::Tween tween = Of(30.0F).Ease(Ease::kLinear).Delay(0.5F);
  Step(20);
  EXPECT_FLOAT_EQ(value, 10.0F);
  value = 20.0F;  // changed during the delay: the tween starts from here
  // The first 10 frames finish the half-second delay and the other 30 are half the tween: 20 + (30
  // - 20) * 0.5 = 25. A start read at creation would give 20 instead.
  Step(10 + 30);
  EXPECT_NEAR(value, 25.0F, 1e-2F);
  EXPECT_TRUE(tween.IsActive());
  Step(30);
  EXPECT_FLOAT_EQ(value, 30.0F);
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, YoyoLoopsRunBackAndEndAtTheStart) {
  int completions = 0;
  // A loop is one leg, so two yoyo loops are one trip out and one back, with a single completion
  // after the second.
  Of(10.0F).Ease(Ease::kLinear).Loops(2, LoopType::kYoyo).OnComplete([&] { ++completions; });
  Step(30);
  EXPECT_NEAR(value, 5.0F, 1e-3F);
  Step(45);  // 1.25 s: a quarter of the way back
  EXPECT_NEAR(value, 7.5F, 1e-3F);
  Step(60);
  EXPECT_FLOAT_EQ(value, 0.0F);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RestartLoopsJumpBackToTheStart) {
  Of(10.0F).Ease(Ease::kLinear).Loops(3, LoopType::kRestart);
  Step(75);  // 1.25 s
  EXPECT_NEAR(value, 2.5F, 1e-3F);
  // Three one-second loops end at frame 180, well inside the 275 stepped; a restart loop finishes
  // on the end value, unlike the yoyo above.
  Step(200);
  EXPECT_FLOAT_EQ(value, 10.0F);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  bool completed = false;
  engine::Tween tween = Of(10.0F).Ease(Ease::kLinear).Loops(-1, LoopType::kYoyo).OnComplete([&] {
    completed = true;
  });
  // After 100 whole legs, an even number, the tween is a quarter into an outward leg: 2.5. On a
  // returning leg it would read 7.5.
  StepSeconds(100.25);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_NEAR(value, 2.5F, 1e-2F);
}

TEST_F(TweenTest, CompletesExactlyOnceAndThenLeavesTheValueAlone) {
  int completions = 0;
  int updates = 0;
  // Half a second is 30 frames; the bounds below allow one frame either way for rounding in the
  // summed time. The check inside OnComplete shows that the end value is written before the
  // callback runs.
  engine::Tween tween = Of(1.0F, 0.5F).OnUpdate([&] { ++updates; }).OnComplete([&] {
    ++completions;
    EXPECT_FLOAT_EQ(value, 1.0F);
  });
  Step(120);
  EXPECT_EQ(completions, 1);
  EXPECT_GE(updates, 29);
  EXPECT_LE(updates, 31);
  value = 7.0F;
  tween.Ease(Ease::kLinear).Loops(3);  // a finished tween's handle is inert
  Step(60);
  EXPECT_FLOAT_EQ(value, 7.0F);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ZeroDurationLandsOnTheEndAtOnce) {
  int completions = 0;
  // The callback is attached after Of has returned, so a count of one also shows that the tween
  // finishes in a later update and not inside the creating call.
  Of(5.0F, 0.0F).OnComplete([&] { ++completions; });
  Step();
  EXPECT_FLOAT_EQ(value, 5.0F);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TimesThatAreNotNumbersEndAtOnceWithOneWarningAndNoNaN) {
  const float kInf = std::numeric_limits<float>::infinity();
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float seconds;
    float delay;
    const char* warned;
  };
  const Case cases[] = {{kInf, 0.0F, "Tween duration: inf"},
                        {kNaN, 0.0F, "Tween duration: NaN"},
                        {1.0F, kInf, "Tween delay: inf"},
                        {1.0F, kNaN, "Tween delay: NaN"}};
  for (const Case& c : cases) {
    value = 1.0F;
    log().Clear();
    int completions = 0;
    Of(5.0F, c.seconds).Delay(c.delay).OnComplete([&] { ++completions; });
    // Long enough for a full one-second run, which the cases with a good duration and a bad delay
    // may still need. The value and the log are reset for each case, so the counts below belong to
    // that case alone.
    StepSeconds(1.5);
    EXPECT_FALSE(std::isnan(value)) << c.warned;
    EXPECT_FLOAT_EQ(value, 5.0F) << c.warned;
    EXPECT_EQ(completions, 1) << c.warned;
    EXPECT_EQ(log().Count(c.warned), 1) << c.warned;
  }
}

TEST_F(TweenTest, RealTimeTweensRunWhilePausedAndScaledOnesStop) {
  float scaled = 0.0F;
  float unscaled = 0.0F;
  Tweens::Value(kNobody, 0.0F, 1.0F, 1.0F, [&](float v) { scaled = v; }).Ease(Ease::kLinear);
  Tweens::Value(kNobody, 0.0F, 1.0F, 1.0F, [&](float v) { unscaled = v; })
      .Ease(Ease::kLinear)
      .Unscaled();
  engine::Time::timeScale() = 0.0F;
  Step(30);
  EXPECT_NEAR(unscaled, 0.5F, 1e-3F);
  EXPECT_FLOAT_EQ(scaled, 0.0F);
  engine::Time::timeScale() = 2.0F;
  // A quarter of a real second at double speed moves the scaled tween by 0.5, while the unscaled
  // one goes from 0.5 to 0.75.
  Step(15);
  EXPECT_NEAR(scaled, 0.5F, 1e-3F);
  EXPECT_NEAR(unscaled, 0.75F, 1e-3F);
}

TEST_F(TweenTest, KillingATargetStopsItsTweensWithoutCompletingThem) {
  engine::GameObject& go = engine::GameObject::Create("panel");
  bool completed = false;
  engine::Tween scale = Tweens::Scale(kNobody, go.transform(), Vector3{2, 2, 2}, 1.0F)
                            .Ease(Ease::kLinear)
                            .OnComplete([&] { completed = true; });
  engine::Tween other = Of(10.0F);
  Step(30);
  EXPECT_TRUE(Tweens::IsTweening(go));
  EXPECT_EQ(Tweens::Kill(go), 1);  // the game object's transform tween, not the free one
  EXPECT_FALSE(scale.IsActive());
  EXPECT_TRUE(other.IsActive());
  Step(60);
  EXPECT_FALSE(completed);
  // Killed halfway from scale 1 to 2, the object keeps the 1.5 it had reached; nothing is rolled
  // back or finished.
  EXPECT_TRUE(engine::Approximately(go.transform().localScale(), Vector3{1.5F, 1.5F, 1.5F}));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  engine::GameObject& go = engine::GameObject::Create("icon");
  int completions = 0;
  Tweens::Scale(kNobody, go.transform(), Vector3{3, 3, 3}, 1.0F).OnComplete([&] { ++completions; });
  Step(10);
  // With the flag set, the end value is written and OnComplete runs before Kill returns, as no
  // frame is stepped before the checks.
  EXPECT_EQ(Tweens::Kill(go.transform(), true), 1);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(engine::Approximately(go.transform().localScale(), Vector3{3, 3, 3}));
  Step(10);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TweenOnADestroyedTargetDoesNothing) {
  engine::GameObject& go = engine::GameObject::Create("banner");
  bool written = false;
  bool completed = false;
  // This tween writes the test's own `value`, so SetTarget is what ties its life to the object.
  engine::Tween tween = Of(10.0F).SetTarget(go).OnUpdate([&] { written = true; }).OnComplete([&] {
    completed = true;
  });
  engine::Tween rotate = Tweens::RotateLocal(kNobody, go.transform(), Vector3{0, 90, 0}, 1.0F);
  engine::Destroy(go);
  Step();  // the object lives to the end of this frame
  // The tweens may still have run during the frame that destroyed the object, so the traces are
  // cleared before the real check.
  written = false;
  value = 0.0F;
  Step(120);
  EXPECT_FALSE(written);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FALSE(rotate.IsActive());
  EXPECT_FLOAT_EQ(value, 0.0F);
  EXPECT_EQ(engine().Module<engine::TweenManager>().activeCount(), 0);
}

// Tweens its own fields through `[this]` callbacks, the way game components do.
class Counter : public engine::Component {
 public:
  // Passing `*this` as the owner is what makes the captured `this` valid: the manager drops the
  // tween once the component is destroyed, so the callbacks can't reach a dead object.
  engine::Tween Count(float to) {
    return Tweens::Value(*this, 0.0F, to, 1.0F, [this](float v) { shown = v; })
        .OnUpdate([this] { ++updates; })
        .OnComplete([this] { ++completions; });
  }
  float shown = 0.0F;
  int updates = 0;
  int completions = 0;
};

TEST_F(TweenTest, OwnedTweensDieWithTheirOwnerAndNeverCallIntoIt) {
  engine::GameObject& hud = engine::GameObject::Create("hud");
  engine::GameObject& coin = engine::GameObject::Create("coin");
  auto& counter = hud.AddComponent<Counter>();
  engine::Tween count = counter.Count(100.0F);
  // Owned by the counter, moving an object that outlives it.
  engine::Tween pulse =
      Tweens::Scale(counter, coin.transform(), Vector3{2, 2, 2}, 1.0F).OnComplete([&counter] {
        ++counter.completions;
      });
  Step(10);
  EXPECT_GT(counter.updates, 0);
  engine::Destroy(counter);  // alone: its object and the tweened coin live on
  Step();
  EXPECT_FALSE(count.IsActive());
  EXPECT_FALSE(pulse.IsActive());
  // Taken after the owner is gone, so the exact comparison below catches even one more write to
  // the coin.
  const Vector3 reached = coin.transform().localScale();
  Step(60);  // any call now would reach the freed counter
  EXPECT_EQ(coin.transform().localScale(), reached);
  EXPECT_EQ(engine().Module<engine::TweenManager>().activeCount(), 0);
}

TEST_F(TweenTest, KillTakesWhatAnObjectOwnsAsWellAsWhatItTargets) {
  engine::GameObject& hud = engine::GameObject::Create("hud");
  engine::GameObject& coin = engine::GameObject::Create("coin");
  auto& counter = hud.AddComponent<Counter>();
  counter.Count(10.0F);
  engine::Tween owned = Tweens::Scale(counter, coin.transform(), Vector3{2, 2, 2}, 1.0F);
  engine::Tween unowned = Tweens::MoveLocal(kNobody, coin.transform(), Vector3{0, 5, 0}, 1.0F);
  Step(5);
  EXPECT_TRUE(Tweens::IsTweening(hud));
  // The two are the count, which the component owns, and the pulse, which it owns but which moves
  // the coin. The pulse is gone by the time Kill(coin) runs, so that call finds just the unowned
  // move.
  EXPECT_EQ(Tweens::Kill(hud), 2);  // through its component, each tween once
  EXPECT_FALSE(owned.IsActive());
  EXPECT_TRUE(unowned.IsActive());
  EXPECT_FALSE(Tweens::IsTweening(hud));
  EXPECT_EQ(Tweens::Kill(coin), 1);
  EXPECT_EQ(counter.completions, 0);
}

TEST_F(TweenTest, RotationTakesTheShortWayUnlessAskedForFullTurns) {
  engine::GameObject& wheel = engine::GameObject::Create("wheel");
  engine::GameObject& spinner = engine::GameObject::Create("spinner");
  wheel.transform().SetLocalEulerAngles({0, 350, 0});
  // From 350 to 10 degrees the short way is 20 degrees through zero, so half time gives 0; the
  // long way round would give 180.
  Tweens::RotateLocal(kNobody, wheel.transform(), Vector3{0, 10, 0}, 1.0F).Ease(Ease::kLinear);
  // 0 and 360 degrees are the same orientation, so the short way would not move at all. kFull
  // interpolates the angles themselves and passes 180 at half time.
  Tweens::RotateLocal(kNobody, spinner.transform(), Vector3{0, 0, 360}, 1.0F,
                      engine::RotateMode::kFull)
      .Ease(Ease::kLinear);
  Step(30);
  EXPECT_TRUE(
      engine::Approximately(wheel.transform().localRotation(), engine::Quaternion::Euler(0, 0, 0)));
  EXPECT_TRUE(engine::Approximately(spinner.transform().localRotation(),
                                    engine::Quaternion::Euler(0, 0, 180)));
  Step(30);
  EXPECT_TRUE(engine::Approximately(wheel.transform().localRotation(),
                                    engine::Quaternion::Euler(0, 10, 0)));
}

TEST_F(TweenTest, AnythingThrownIsLoggedWithItsOwnerAndTheOtherTweensGoOn) {
  engine::GameObject& gauge = engine::GameObject::Create("gauge");
  auto& counter = gauge.AddComponent<Counter>();
  Tweens::Value(kNobody, 0.0F, 1.0F, 1.0F, [](float) { throw std::runtime_error("bad gauge"); });
  // Not a std::exception, from the setter and from a callback.
  Tweens::Value(counter, 0.0F, 1.0F, 1.0F, [](float) { throw 42; });
  int updates = 0;
  Tweens::Value(kNobody, 0.0F, 1.0F, 1.0F, [](float) {}).OnUpdate([&updates] {
    ++updates;
    throw 7;
  });
  // Created after the throwing tweens, so it advances only if their exceptions don't break off the
  // manager's update.
  Of(10.0F).Ease(Ease::kLinear);
  Step(30);
  EXPECT_TRUE(log().Contains("bad gauge (tween)"));
  EXPECT_TRUE(log().Contains("Unknown exception (tween of gauge)"));
  EXPECT_NEAR(value, 5.0F, 1e-3F);
  EXPECT_EQ(updates, 30);  // a throwing callback keeps its tween; a throwing setter drops it
  // One frame more than the remaining half second, as a margin for rounding.
  Step(31);
  EXPECT_FLOAT_EQ(value, 10.0F);
  EXPECT_EQ(engine().Module<engine::TweenManager>().activeCount(), 0);
  // The manager still takes and runs new tweens.
  Of(0.0F, 0.5F);
  Step(31);
  EXPECT_FLOAT_EQ(value, 0.0F);
}

TEST_F(TweenTest, ACallbackMayReplaceItselfThroughItsHandle) {
  engine::Tween tween = Of(10.0F);
  std::vector<int> seen;
  const std::vector<int> big(64, 7);  // captured by value: the callback's state is on the heap
  // Replacing the callback while it runs must not destroy the closure being executed, or reading
  // `big` afterwards would touch freed memory. The expected 7 then 1 also shows that the new
  // callback first runs on the next frame, not in the same one.
  tween.OnUpdate([&tween, &seen, big] {
    tween.OnUpdate([&seen] { seen.push_back(1); });
    seen.push_back(big.back());  // still its own captures after the swap
  });
  Step(2);
  EXPECT_EQ(seen, (std::vector<int>{7, 1}));
}

TEST_F(TweenTest, TweenStartedInACallbackWaitsForTheNextFrame) {
  float second = 0.0F;
  // Zero duration makes this complete in the first step, in the middle of the manager's update.
  // The new tween gains 60 / 60 = 1 per frame, so `second` counts the frames it has run: none in
  // the frame that created it, then two.
  Of(1.0F, 0.0F).OnComplete([&] {
    Tweens::Value(kNobody, 0.0F, 60.0F, 1.0F, [&](float v) { second = v; }).Ease(Ease::kLinear);
  });
  Step();
  EXPECT_FLOAT_EQ(second, 0.0F);
  Step(2);
  EXPECT_NEAR(second, 2.0F, 1e-3F);
}

}  // namespace
