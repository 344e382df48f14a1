/*
 * Checks how the engine turns frame lengths into game time, fixed steps, main-thread callbacks and
 * a profile of the last frame. The tests drive the engine by hand with Step() and StepSeconds(),
 * then read the Time values, counters kept by small components, or lastFrameProfile(). Components
 * are started by a first frame before anything is counted, and wall time matters only where a
 * component sleeps on purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <atomic>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Time;
using FrameTime = testing_support::EngineTest;

struct FixedCounter : engine::Component {
  int fixedSteps = 0;
  void FixedUpdate() override { ++fixedSteps; }
};

TEST_F(FrameTime, LongFrameIsClampedAndItsFixedStepsCapped) {
  auto& counter = engine::GameObject::Create("c").AddComponent<FixedCounter>();
  // A component gets fixed steps only once it has started, so the count begins after this frame.
  Step();  // start it
  const int before = counter.fixedSteps;
  // Five seconds are cut to the maximum frame time. That still holds more fixed steps than a frame
  // may run, so both limits apply.
  engine().Step(5.0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::maximumDeltaTime());
  EXPECT_EQ(counter.fixedSteps - before, engine().options().maxFixedStepsPerFrame)
      << "a third of a second holds 16 fixed steps of 0.02 s, capped at the frame limit";
  // The leftover after the cap must stay a fraction of one step, or interpolation would run past
  // the next position.
  EXPECT_GE(Time::fixedInterpolation(), 0.0F);
  EXPECT_LT(Time::fixedInterpolation(), 1.0F);
}

TEST_F(FrameTime, TimeScaleScalesGameTimeButNotRealTime) {
  Time::timeScale() = 0.5F;
  // One second is 60 frames of 1/60 s. At half scale they add up to 0.5 s of game time and 1 s of
  // unscaled time.
  StepSeconds(1.0);
  EXPECT_NEAR(Time::time(), 0.5F, 1e-4F);
  EXPECT_NEAR(Time::unscaledTime(), 1.0F, 1e-4F);
  EXPECT_EQ(Time::frameCount(), 60);
}

TEST_F(FrameTime, FixedStepsFollowScaledTime) {
  auto& counter = engine::GameObject::Create("c").AddComponent<FixedCounter>();
  Step();
  const int before = counter.fixedSteps;
  StepSeconds(1.0);
  // 1 s / 0.02 s = 50 steps. One more or less is allowed for the remainder carried in and out of
  // the measured second.
  EXPECT_NEAR(counter.fixedSteps - before, 50, 1);
  // At scale zero frames still run, but no game time builds up for a fixed step.
  Time::timeScale() = 0.0F;
  const int paused = counter.fixedSteps;
  StepSeconds(1.0);
  EXPECT_EQ(counter.fixedSteps, paused);
}

TEST_F(FrameTime, PostedCallbacksRunOnTheMainThreadAtTheNextFrame) {
  std::atomic<int> ran{0};
  bool onMain = false;
  std::thread worker([&] {
    engine::MainThread::Post([&] {
      onMain = engine::MainThread::IsMainThread();
      ++ran;
    });
  });
  // After the join the callback is surely queued, so a count of zero means it waits for the frame
  // and not for the worker.
  worker.join();
  EXPECT_EQ(ran.load(), 0) << "nothing runs until the frame drains the queue";
  Step();
  EXPECT_EQ(ran.load(), 1);
  EXPECT_TRUE(onMain);
}

// Burns a little wall time in Update so its phase shows in the profile.
class SlowUpdater : public engine::Component {
 public:
  // sleep_for() sleeps at least this long, so the lower bound of 4 ms also holds on a busy
  // machine.
  void Update() override { std::this_thread::sleep_for(std::chrono::milliseconds(4)); }
};

TEST_F(FrameTime, ProfileTimesEachPhaseOfTheLastFrame) {
  engine::GameObject::Create("slow").AddComponent<SlowUpdater>();
  Step();
  Step();
  const engine::FrameProfile& p = engine().lastFrameProfile();
  const auto at = [&](engine::FramePhase phase) {
    return p.phaseMilliseconds.at(static_cast<std::size_t>(phase));
  };
  EXPECT_GE(at(engine::FramePhase::kUpdate), 4.0);
  // Shows that the sleep is charged to the Update phase and not to its neighbour.
  EXPECT_LT(at(engine::FramePhase::kLateUpdate), 4.0);
  double sum = 0.0;
  for (const double ms : p.phaseMilliseconds)
    sum += ms;
  // The phases lie within the frame, so their sum cannot pass the total. The small margin covers
  // rounding.
  EXPECT_LE(sum, p.totalMilliseconds + 1e-6);
  EXPECT_TRUE(p.topComponents.empty()) << "component timing is off by default";
}

}  // namespace

namespace {

struct Idle : engine::Component {
  void Update() override {}
};

TEST_F(FrameTime, ComponentTimingListsTheCostliestComponentsOfTheFrame) {
  engine::GameObject::Create("slow").AddComponent<SlowUpdater>();
  // Twelve idle components and the slow one make 13 candidates for a list of ten.
  for (int i = 0; i < 12; ++i)
    engine::GameObject::Create("idle" + std::to_string(i)).AddComponent<Idle>();
  engine().SetComponentTiming(true);
  Step();
  Step();
  const std::vector<engine::ComponentCost>& top = engine().lastFrameProfile().topComponents;
  ASSERT_EQ(top.size(), 10U) << "the ten costliest of 13";
  EXPECT_EQ(top[0].name, "slow/(anonymous namespace)::SlowUpdater");
  EXPECT_GE(top[0].milliseconds, 4.0);
  // The comparison is "greater than", so this checks for descending cost.
  EXPECT_TRUE(std::is_sorted(top.begin(), top.end(), [](const auto& a, const auto& b) {
    return a.milliseconds > b.milliseconds;
  }));
  // rfind() from position 0 tests for a prefix. Which idle component comes second is up to chance.
  EXPECT_EQ(top[1].name.rfind("idle", 0), 0U);

  engine().SetComponentTiming(false);
  Step();
  EXPECT_TRUE(engine().lastFrameProfile().topComponents.empty());
}

}  // namespace
