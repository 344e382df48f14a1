/*
 * Drives the standard car through scripted inputs and checks grip, drift recovery, braking,
 * standing still, bad input and repeatability. Most tests bring a car to a known state, set its
 * input() and then watch it from a callback that runs after every frame, keeping the worst value
 * seen. Tests that drive several cars in turn destroy each one and step once before spawning the
 * next. The last two groups compare positions exactly, across frame rates and across processes, so
 * they depend on the same order of object creation and input in each run.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/Objects.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "kit/CarController.h"
#include "tests/kit/KitFixture.h"

namespace kit_tests {
namespace {

using HandlingTest = KitTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each case starts with a fresh car going straight, then holds steering and full throttle for four
// seconds. The speed check keeps a car that has almost stopped from passing on its small slip
// angle alone.
TEST_F(HandlingTest, FullThrottleAtFullLockDoesNotSpin) {
  struct Case {
    float kmh;
    float steering;
  };
  for (const Case c :
       {Case{50.0F, 1.0F}, Case{80.0F, 1.0F}, Case{80.0F, -0.5F}, Case{65.0F, 0.7F}}) {
    SCOPED_TRACE(testing::Message() << c.kmh << " km/h, steering " << c.steering);
    kit::CarController& car = SpawnCar();
    AccelerateTo(car, c.kmh);
    car.input() = kit::VehicleInput{c.steering, 1.0F, false, false};
    float worst = 0.0F;
    // The angle has a sign, so its size is taken; otherwise a slide to one side would not count.
    RunPhysics(4.0F, [&] { worst = std::max(worst, std::fabs(car.velocityAngle())); });
    EXPECT_LT(worst, 25.0F) << "slip angle of the body, degrees";
    EXPECT_GT(car.speedPerHour(), 30.0F);
    engine::Destroy(car.gameObject());
    Step();
  }
}

// A handbrake turn at 60 km/h, then a recovery input for a while; the seconds until the body
// points along its path again, or a negative value when it spun past 90 degrees.
struct Recovery {
  // Also stays negative when the time limit runs out, or the car nearly stops, before it has
  // recovered.
  float seconds = -1.0F;
  float slidTime = 0.0F;  // s of rear sideways slip above 0.5
};

class DriftTest : public KitTest {
 protected:
  // Slides the car for one second with full steering and the handbrake, then releases it with
  // `countersteer` for `countersteerSeconds` and `recoverSteering` after that. The time to recover
  // is counted from the release, while slidTime also includes the handbrake second.
  Recovery Drift(float recoverSteering, float countersteer, float countersteerSeconds) {
    kit::CarController& car = SpawnCar();
    AccelerateTo(car, 60.0F);
    Recovery out;
    const auto track = [&] {
      if (RearSideways(car) > 0.5F) out.slidTime += engine::Time::fixedDeltaTime();
    };
    car.input() = kit::VehicleInput{1.0F, 0.0F, true, false};
    RunPhysics(1.0F, track);
    car.input() = kit::VehicleInput{countersteer, 0.0F, false, false};
    float elapsed = 0.0F;
    bool spun = false;
    const float limit = 6.0F;
    while (elapsed < limit) {
      // Tested before the step is run, so with countersteerSeconds at 0 the first step after the
      // release already uses recoverSteering and countersteer has no effect.
      if (elapsed >= countersteerSeconds) car.input().steering = recoverSteering;
      RunPhysics(engine::Time::fixedDeltaTime(), track);
      elapsed += engine::Time::fixedDeltaTime();
      const float angle = std::fabs(car.velocityAngle());
      spun = spun || angle > 90.0F;
      // Only the first recovery is recorded. The yaw rate must be low too, because a body swinging
      // from one side to the other passes through a zero angle without having recovered.
      if (!spun && out.seconds < 0.0F && angle < 5.0F &&
          std::fabs(car.rigidbody()->angularVelocity().y) < 0.2F) {
        out.seconds = elapsed;
      }
      if (car.currentSpeed() < 1.0F) break;
    }
    // A spin after a recorded recovery cancels it, so a positive time means the body stayed within
    // 90 degrees until the loop ended.
    if (spun) out.seconds = -1.0F;
    engine::Destroy(car.gameObject());
    Step();
    return out;
  }
};

TEST_F(DriftTest, HandbrakeDriftLastsAndIsCaughtSoonerByCountersteer) {
  const Recovery centred = Drift(0.0F, 0.0F, 0.0F);
  // Steers the other way at 0.6 for half a second, then centres, so the two runs differ only in
  // that half second.
  const Recovery caught = Drift(0.0F, -0.6F, 0.5F);
  EXPECT_GE(centred.slidTime, 1.0F) << "the handbrake drift the score pays for";
  ASSERT_GT(centred.seconds, 0.0F) << "centring never recovered";
  ASSERT_GT(caught.seconds, 0.0F) << "countersteering spun";
  EXPECT_LT(caught.seconds, centred.seconds);
}

TEST_F(DriftTest, SmallSteeringDuringRecoveryHasNoCliff) {
  // The starting values lie outside any real result, so the first case sets both. A case that
  // spins returns -1 and would also pull `fastest` down, widening the spread.
  float slowest = 0.0F;
  float fastest = std::numeric_limits<float>::max();
  for (const float steering : {-0.06F, -0.04F, 0.04F, 0.06F, 0.1F}) {
    SCOPED_TRACE(steering);
    const Recovery r = Drift(steering, steering, 0.0F);
    EXPECT_GT(r.seconds, 0.0F) << "spun";
    slowest = std::max(slowest, r.seconds);
    fastest = std::min(fastest, r.seconds);
  }
  EXPECT_LT(slowest - fastest, 1.0F) << "neighbouring inputs recover alike";
}

TEST_F(HandlingTest, BrakesStopFrom100WithinFortyMetresAndStaySteerable) {
  kit::CarController& car = SpawnCar();
  AccelerateTo(car, 100.0F);
  car.input().throttle = -1.0F;
  // Measured from where the brakes first act (the input is taken at the next step).
  engine::Vector3 from = car.transform().position();
  // Holds the position at the end of the previous frame. When brake torque is first seen, that
  // frame has already moved the car, so the distance has to start one frame earlier.
  engine::Vector3 before = from;
  bool braking = false;
  int lockedSteps = 0;
  RunUntil(10.0F, [&] {
    if (!braking && car.wheels[0]->collider()->brakeTorque > 0.0F) {
      braking = true;
      from = before;
    }
    before = car.transform().position();
    for (std::size_t i = 0; i < 4; ++i) {
      // Counts wheels, not frames: four wheels standing still in one frame add four. Below 5 m/s a
      // stopped wheel is accepted, since the car is about to halt anyway.
      if (car.currentSpeed() > 5.0F && car.wheels[i]->collider()->rpm() == 0.0F) ++lockedSteps;
    }
    return car.currentSpeed() < 0.1F;
  });
  const float distance = engine::Vector3::Distance(from, car.transform().position());
  EXPECT_LE(distance, 40.0F);
  EXPECT_EQ(lockedSteps, 0) << "wheel-steps locked above 5 m/s";

  // Full brake with full lock: the car turns instead of ploughing straight on.
  kit::CarController& steered = SpawnCar({200.0F, 0.0F, 0.0F});
  AccelerateTo(steered, 100.0F);
  // Taken before the steering is applied, because the turn is measured against it. Full steering
  // of 1 goes right, which TurnedFrom reports as positive.
  const engine::Vector3 heading = steered.transform().forward();
  steered.input() = kit::VehicleInput{1.0F, -1.0F, false, false};
  RunUntil(10.0F, [&] { return steered.currentSpeed() < 1.0F; });
  EXPECT_GT(TurnedFrom(steered, heading), 30.0F);
}

TEST_F(HandlingTest, AParkedCarDoesNotCreep) {
  kit::CarController& car = SpawnCar({0.0F, 0.0F, 0.0F}, 40.0F);
  RunPhysics(1.0F);
  // Taken after a second on the springs, so settling does not count as creep. From here the car
  // may move less than 0.1 mm in 30 s.
  const engine::Vector3 settled = car.transform().position();
  RunPhysics(30.0F);
  EXPECT_LT(engine::Vector3::Distance(settled, car.transform().position()), 1e-4F)
      << "crept while parked";
}

TEST_F(HandlingTest, BrakingInASidewaysSlideBrakesInsteadOfReversing) {
  kit::CarController& car = SpawnCar();
  RunPhysics(0.5F);
  // 35 km/h to the car's right, as after a spin.
  car.rigidbody()->SetVelocity(car.transform().right() * (35.0F / 3.6F));
  // Negative throttle means brake or reverse depending on the motion. A sideways slide has almost
  // no forward speed, so a choice based on that alone could pick reverse.
  car.input().throttle = -1.0F;
  bool reversedWhileMoving = false;
  RunUntil(4.0F, [&] {
    // Once set, the flag stays set, so a single frame in reverse is enough to fail. Below 1 m/s
    // reverse is allowed, as the car has practically stopped.
    reversedWhileMoving =
        reversedWhileMoving || (car.currentGear() < 0 && car.currentSpeed() > 1.0F);
    return car.currentSpeed() < 0.5F;
  });
  EXPECT_FALSE(reversedWhileMoving);
  EXPECT_LT(car.currentSpeed(), 0.5F) << "the brakes stopped the slide";
}

TEST_F(HandlingTest, NonFiniteControlsCountAsZeroWithOneLogLine) {
  kit::CarController& car = SpawnCar();
  RunPhysics(0.5F);
  car.input().steering = kNaN;
  car.input().throttle = kNaN;
  float widest = 0.0F;
  RunPhysics(1.0F, [&] {
    // Written again each frame so the input is still NaN at the next one, even if the car has
    // replaced the stored value.
    car.input().steering = kNaN;
    car.input().throttle = kNaN;
    widest = std::max(widest, std::fabs(car.wheels[0]->collider()->steerAngle));
  });
  EXPECT_LE(widest, car.steerConfig->maxSteerAngle);
  EXPECT_EQ(car.currentGear(), 1) << "NaN throttle picked reverse";
  EXPECT_LT(car.currentSpeed(), 0.1F);
  // Two bad fields over a whole second of frames must still give a single line.
  EXPECT_EQ(log().Count("non-finite controls"), 1);
}

// Counts the fixed steps that reached the car's own scripts, and where the car was then.
class StepCounter final : public engine::Component {
 public:
  int steps = 0;
  engine::Vector3 at100;

 protected:
  void FixedUpdate() override {
    // The position is taken inside the hundredth fixed step, not after the frame, so it does not
    // depend on how many steps a frame holds.
    if (++steps == 100) at100 = transform().position();
  }
};

TEST_F(HandlingTest, ACarBehavesTheSameFromItsFirstStepWhateverTheFrameRate) {
  engine::Vector3 reference;
  bool first = true;
  // The 60 Hz run comes first and sets the reference; the other rates are compared with it.
  for (const double hz : {60.0, 50.0, 30.0, 144.0, 240.0, 10.0}) {
    SCOPED_TRACE(hz);
    kit::CarController& car = SpawnCar({0.0F, 0.0F, 0.0F}, 30.0F);
    auto& counter = car.gameObject().AddComponent<StepCounter>();
    car.input() = kit::VehicleInput{0.3F, 1.0F, false, false};
    // A frame at 10 Hz lasts 0.1 s and can hold several fixed steps, so the count may pass 100
    // here. That does no harm, because at100 is already stored.
    while (counter.steps < 100)
      engine().Step(1.0 / hz);
    if (first) {
      reference = counter.at100;
      first = false;
    } else {
      EXPECT_EQ(counter.at100, reference) << "bit for bit";
    }
    engine::Destroy(car.gameObject());
    Step();
  }
}

// A few seconds of hard driving: launch, a turn at full throttle, a handbrake slide,
// braking, and a crash into a wall at speed. Where the car ends up, as text that keeps every
// bit of the floats.
std::string DriveAndCrash(const std::function<kit::CarController&()>& spawn,
                          const std::function<void(float)>& run) {
  engine::GameObject& wall = engine::GameObject::Create("Wall");
  wall.transform().SetPosition({0.0F, 1.0F, 140.0F});
  wall.AddComponent<engine::BoxCollider>().size = {60.0F, 2.0F, 1.0F};
  kit::CarController& car = spawn();
  // Six inputs of 1.5 s each, nine seconds in all.
  const kit::VehicleInput script[] = {{0.0F, 1.0F, false, false}, {0.7F, 1.0F, false, false},
                                      {1.0F, 0.2F, true, false},  {-0.4F, -1.0F, false, false},
                                      {0.0F, 1.0F, false, false}, {0.05F, 1.0F, false, false}};
  for (const kit::VehicleInput& in : script) {
    car.input() = in;
    run(1.5F);
  }
  const engine::Vector3 p = car.transform().position();
  const engine::Quaternion q = car.transform().rotation();
  return fmt::format("{:a} {:a} {:a} {:a} {:a} {:a} {:a}", p.x, p.y, p.z, q.x, q.y, q.z, q.w);
}

// The test starts its own executable again with a filter for this test alone. The child finds the
// environment variable set, writes its result to that file and returns early, which also keeps it
// from starting a further process.
TEST_F(HandlingTest, DrivingIsTheSameBitForBitInAnotherProcess) {
  const auto spawn = [this]() -> kit::CarController& { return SpawnCar({0.0F, 0.0F, 0.0F}); };
  const auto run = [this](float seconds) { RunPhysics(seconds); };
  const std::string here = DriveAndCrash(spawn, run);
  if (const char* out = std::getenv("CORVANTEL_KIT_REPLAY_OUT")) {
    std::ofstream(out) << here;
    return;
  }
  const std::string file = (dataDir().path() / "replay.txt").string();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command =
      "CORVANTEL_KIT_REPLAY_OUT='" + file + "' '" + self +
      "' --gtest_filter=HandlingTest.DrivingIsTheSameBitForBitInAnotherProcess"
      " > /dev/null 2>&1";
  // The child's exit code is zero only if its run passed, so a crash or failure there shows here
  // before the file is read.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(file);
  std::string there;
  std::getline(in, there);
  EXPECT_EQ(there, here);
}

}  // namespace
}  // namespace kit_tests
