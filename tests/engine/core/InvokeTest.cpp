/*
 * Checks delayed and repeating calls that a component books under a name, by stepping time and
 * counting how often the callbacks ran. The calls wait in scaled time, can be cancelled or looked
 * up by name, and end when their component is destroyed. Unusable numbers are logged: a NaN or
 * infinite first delay counts as zero, while a zero or infinite period is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::GameObject;
using DelayedCalls = testing_support::EngineTest;

// Adds nothing of its own; the tests need some component to call Invoke on.
struct Host : engine::Component {};

TEST_F(DelayedCalls, RunOnceAfterTheirDelayUnlessCancelled) {
  auto& host = GameObject::Create("h").AddComponent<Host>();
  int kept = 0;
  int cancelled = 0;
  host.Invoke(
      "kept", [&kept] { ++kept; }, 0.5F);
  host.Invoke(
      "dropped", [&cancelled] { ++cancelled; }, 0.5F);
  EXPECT_TRUE(host.IsInvoking("dropped"));
  host.CancelInvoke("dropped");
  EXPECT_FALSE(host.IsInvoking("dropped"));
  // 0.45 s stops short of the 0.5 s delay, and the longer step after it shows that the call does
  // not run a second time.
  StepSeconds(0.45);
  EXPECT_EQ(kept, 0);
  StepSeconds(2.0);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(host.IsInvoking());
}

TEST_F(DelayedCalls, RepeatingCallKeepsItsPeriodWithoutDrift) {
  auto& host = GameObject::Create("h").AddComponent<Host>();
  std::vector<double> times;
  host.InvokeRepeating(
      "tick", [&times] { times.push_back(engine::Time::timeAsDouble()); }, 0.0F, 0.1F);
  StepSeconds(10.0);
  // 0, 0.1, ..., 10.0: the next due time counts from the previous due time, not from the frame.
  ASSERT_GE(times.size(), 100U);
  // Both ends count, which makes 101 calls in 10 s. 100 is accepted because rounding may put the
  // last one just past the final frame.
  EXPECT_LE(times.size(), 101U);
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double due = 0.1 * static_cast<double>(i);
    EXPECT_GE(times[i] + 1e-6, due) << i;
    // If the period counted from the frame that ran the call, each small delay would be added to
    // the next, and the lag could grow past one frame.
    EXPECT_LT(times[i] - due, 1.0 / 60.0 + 1e-6) << "call " << i << " lagged a whole frame";
  }
}

TEST_F(DelayedCalls, DieWithTheirComponent) {
  GameObject& go = GameObject::Create("h");
  auto& host = go.AddComponent<Host>();
  int calls = 0;
  host.InvokeRepeating(
      "tick", [&calls] { ++calls; }, 0.0F, 0.05F);
  // Due at 1 s, after the destroy at 0.2 s. Adding 100 makes it stand out from the ticks if it ran
  // all the same.
  host.Invoke(
      "once", [&calls] { calls += 100; }, 1.0F);
  StepSeconds(0.2);
  const int before = calls;
  EXPECT_GT(before, 0);
  engine::Destroy(go);
  StepSeconds(2.0);
  EXPECT_EQ(calls, before);
}

TEST_F(DelayedCalls, FollowScaledTime) {
  auto& host = GameObject::Create("h").AddComponent<Host>();
  int calls = 0;
  host.Invoke(
      "later", [&calls] { ++calls; }, 0.5F);
  engine::Time::timeScale() = 0.0F;
  // The frames run, but at scale 0 none of the 0.5 s delay passes.
  StepSeconds(3.0);
  EXPECT_EQ(calls, 0);
  engine::Time::timeScale() = 1.0F;
  StepSeconds(0.6);
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayedCalls, RepeatRateOfZeroIsRefused) {
  auto& host = GameObject::Create("h").AddComponent<Host>();
  // With a period of 0 the next due time would never move forward, so the call would stay due
  // forever.
  host.InvokeRepeating(
      "spin", [] {}, 0.0F, 0.0F);
  EXPECT_FALSE(host.IsInvoking("spin"));
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "repeat time"));
}

TEST_F(DelayedCalls, DelaysThatAreNotNumbersRunAtOnceAndEnd) {
  auto& host = GameObject::Create("h").AddComponent<Host>();
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  int once = 0;
  int repeated = 0;
  host.Invoke(
      "nan", [&once] { ++once; }, kNaN);
  host.Invoke(
      "inf", [&once] { ++once; }, kInf);
  host.InvokeRepeating(
      "tick", [&repeated] { ++repeated; }, kNaN, 0.5F);
  // Here infinity is the period and not the first delay, so the call is not booked, and the error
  // names it.
  host.InvokeRepeating(
      "never", [] {}, 0.0F, kInf);
  StepSeconds(1.2);
  EXPECT_EQ(once, 2);
  EXPECT_EQ(repeated, 3);  // at 0, 0.5 and 1.0
  EXPECT_FALSE(host.IsInvoking("nan"));
  EXPECT_FALSE(host.IsInvoking("inf"));
  EXPECT_FALSE(host.IsInvoking("never"));
  EXPECT_EQ(log().Count("Invoke 'nan': NaN"), 1);
  EXPECT_EQ(log().Count("Invoke 'inf': inf"), 1);
  EXPECT_EQ(log().Count("InvokeRepeating 'tick': NaN"), 1);
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "'never'"));
}

}  // namespace
