/*
 * Tests coroutines that a component starts and the engine resumes as frames are stepped. The
 * Runner's routines append labelled frame numbers to a journal; a test starts some, advances time
 * with Step or StepSeconds, and compares the journal with the expected order. Starting runs a
 * routine at once up to its first wait, and frames count from 0, so whether a start comes before
 * or after a Step decides the numbers expected.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::GameObject;
using engine::Routine;
using Routines = testing_support::EngineTest;

// Journals the frame (and phase) at which each step of its routines runs.
struct Runner : engine::Component {
  // Shared by all routines of one Runner, so entries from several routines appear in the order
  // they ran.
  std::vector<std::string> steps;

  void Mark(const std::string& what) {
    steps.push_back(what + "@" + std::to_string(engine::Time::frameCount()));
  }
  Routine NextFrames() {
    Mark("begin");
    co_await engine::NextFrame();
    Mark("next");
    co_await engine::NextFrame();
    Mark("after");
  }
  Routine EndOfFrames() {
    Mark("begin");
    co_await engine::EndOfFrame();
    Mark("end");
  }
  // Marks only once the wait is over, so an empty journal means the routine is still waiting.
  Routine Waits(float seconds, bool real) {
    if (real) {
      co_await engine::RealSeconds(seconds);
    } else {
      co_await engine::Seconds(seconds);
    }
    Mark("waited");
  }
  // Takes a pointer because the test changes the flag after the routine has started. The bool must
  // outlive the routine, since the condition reads it again at each check.
  Routine Condition(const bool* flag) {
    co_await engine::Until([flag] { return *flag; });
    Mark("flag");
  }
  Routine Child() {
    co_await engine::NextFrame();
    Mark("child");
  }
  // Awaiting Child runs it to its end first. Parent then goes on in the same frame, with no extra
  // frame between the two.
  Routine Parent() {
    co_await Child();
    Mark("parent");
  }
  // The wait comes first so that the exception is thrown on a later resume, inside Step, and not
  // during StartRoutine.
  Routine Throws() {
    co_await engine::NextFrame();
    throw std::runtime_error("routine broke");
  }
};

// Writes into another component's journal to give a reference point within the frame. runner must
// be set before the first step, because LateUpdate dereferences it.
struct LateMarker : engine::Component {
  Runner* runner = nullptr;
  void LateUpdate() override { runner->Mark("late"); }
};

TEST_F(Routines, RunToTheFirstWaitThenOncePerFrame) {
  auto& r = GameObject::Create("r").AddComponent<Runner>();
  Step();  // frame 1
  r.StartRoutine(r.NextFrames());
  EXPECT_EQ(r.steps, (std::vector<std::string>{"begin@1"}));
  // Frames 2 and 3 resume the routine. Frame 4 adds nothing, as the routine has already ended.
  Step(3);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"begin@1", "next@2", "after@3"}));
}

TEST_F(Routines, EndOfFrameWaitsRunAfterLateUpdate) {
  GameObject& go = GameObject::Create("r");
  auto& r = go.AddComponent<Runner>();
  go.AddComponent<LateMarker>().runner = &r;
  // Starts the routine from inside Update, so that the wait is requested before the same frame's
  // LateUpdate. A start from the test body would happen between frames instead.
  struct Starter : engine::Component {
    Runner* runner = nullptr;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      runner->StartRoutine(runner->EndOfFrames());
    }
  };
  GameObject::Create("s").AddComponent<Starter>().runner = &r;
  Step();
  EXPECT_EQ(r.steps, (std::vector<std::string>{"begin@1", "late@1", "end@1"}));
}

TEST_F(Routines, ScaledSecondsFreezeAtTimeScaleZeroRealSecondsDoNot) {
  auto& scaled = GameObject::Create("a").AddComponent<Runner>();
  auto& real = GameObject::Create("b").AddComponent<Runner>();
  scaled.StartRoutine(scaled.Waits(0.5F, false));
  real.StartRoutine(real.Waits(0.5F, true));
  engine::Time::timeScale() = 0.0F;
  StepSeconds(1.0);
  EXPECT_TRUE(scaled.steps.empty());
  EXPECT_EQ(real.steps.size(), 1U);
  // The frozen second must not count towards the wait: at normal scale 0.4 s falls short of 0.5 s,
  // and the next 0.2 s makes 0.6 s and ends it.
  engine::Time::timeScale() = 1.0F;
  StepSeconds(0.4);
  EXPECT_TRUE(scaled.steps.empty());
  StepSeconds(0.2);
  EXPECT_EQ(scaled.steps.size(), 1U);
}

// Elapsed time never compares as reaching NaN or infinity, so such a wait would otherwise never
// end. Each one is logged once and treated as a wait for the next frame.
TEST_F(Routines, WaitsThatAreNotNumbersEndAtTheNextFrame) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  auto& scaled = GameObject::Create("a").AddComponent<Runner>();
  auto& real = GameObject::Create("b").AddComponent<Runner>();
  scaled.StartRoutine(scaled.Waits(kNaN, false));
  real.StartRoutine(real.Waits(std::numeric_limits<float>::infinity(), true));
  Step(2);
  EXPECT_EQ(scaled.steps.size(), 1U);
  EXPECT_EQ(real.steps.size(), 1U);
  EXPECT_EQ(log().Count("Seconds: NaN"), 1);
  EXPECT_EQ(log().Count("RealSeconds: inf"), 1);
}

TEST_F(Routines, UntilAndChildRoutines) {
  auto& r = GameObject::Create("r").AddComponent<Runner>();
  bool flag = false;
  r.StartRoutine(r.Condition(&flag));
  r.StartRoutine(r.Parent());
  // Child's single wait ends in frame 1. Condition stays silent for all three frames because the
  // flag is still false.
  Step(3);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"child@1", "parent@1"}));
  flag = true;
  Step();
  EXPECT_EQ(r.steps.back(), "flag@4");
}

TEST_F(Routines, StopWithTheirComponentOrOnDeactivation) {
  GameObject& a = GameObject::Create("a");
  auto& ra = a.AddComponent<Runner>();
  GameObject& b = GameObject::Create("b");
  auto& rb = b.AddComponent<Runner>();
  ra.StartRoutine(ra.NextFrames());
  rb.StartRoutine(rb.NextFrames());
  // Stopped through its handle before any frame runs, so "waited" never reaches the journal.
  const auto stopped = ra.StartRoutine(ra.Waits(0.01F, false));
  ra.StopRoutine(stopped);
  a.SetActive(false);
  // Only ra is read from here on, because rb belongs to the destroyed object.
  engine::Destroy(b);
  Step(4);
  EXPECT_EQ(ra.steps, (std::vector<std::string>{"begin@0"}));
  // Accounts for all three ways to stop: by handle, by deactivation and by destruction.
  EXPECT_EQ(engine().routines().RunningCount(), 0);
  a.SetActive(true);
  Step(2);
  EXPECT_EQ(ra.steps.size(), 1U) << "a deactivated object's routines do not come back";
}

TEST_F(Routines, ExceptionEndsOnlyThatRoutine) {
  auto& r = GameObject::Create("r").AddComponent<Runner>();
  r.StartRoutine(r.Throws());
  r.StartRoutine(r.NextFrames());
  // NextFrames shares the Runner with the throwing routine and must still record its three
  // entries, so the exception is caught per routine.
  Step(3);
  EXPECT_TRUE(log().Contains(engine::LogLevel::kException, "routine broke"));
  EXPECT_EQ(r.steps.size(), 3U);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
  GameObject& go = GameObject::Create("off");
  auto& r = go.AddComponent<Runner>();
  go.SetActive(false);
  // Calling NextFrames() only creates the coroutine, and its body waits for StartRoutine to accept
  // it. That is why not even "begin" is recorded, and the returned handle tests false.
  EXPECT_FALSE(r.StartRoutine(r.NextFrames()));
  EXPECT_TRUE(r.steps.empty());
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "inactive"));
}

}  // namespace
