#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/al/OpenAlBackend.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/car/CarSounds.h"
#include "kit/CarController.h"
#include "tests/game/car/CarFixture.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/TempDir.h"

namespace game_car_tests {
namespace {

using testing_support::DominantFrequency;
using testing_support::ReadWav16;
using testing_support::Rms;

constexpr int kRate = engine::OpenAlBackend::kOutputFrequency;

class CarSoundsTest : public CarTest {
 protected:
  // Mixes what follows into a WAV file, as --audio-out does.
  void RecordSound() {
    std::string error;
    auto backend = engine::OpenAlBackend::OpenWavOutput(wavPath(), error);
    ASSERT_NE(backend, nullptr) << error;
    backend_ = backend.get();
    engine::Engine::Current().Module<engine::AudioModule>().SetBackend(std::move(backend));
  }
  testing_support::WavMono Recorded() {
    EXPECT_TRUE(backend_->FinishOutput());
    return ReadWav16(wavPath());
  }
  std::string wavPath() const { return (dir_.path() / "drive.wav").string(); }

  static engine::AudioListener& Ears(engine::Vector3 at, engine::Transform* parent = nullptr) {
    auto& ears = engine::GameObject::Create("Ears");
    if (parent != nullptr) ears.transform().SetParent(parent, false);
    ears.transform().SetLocalPosition(at);
    return ears.AddComponent<engine::AudioListener>();
  }

  static game::CarSounds& SoundsOf(game::Customs& customs) {
    return *customs.car->GetComponent<game::CarSounds>();
  }

  testing_support::TempDir dir_;
  engine::OpenAlBackend* backend_ = nullptr;
};

TEST_F(CarSoundsTest, EngineNoteFollowsRpmAtFullThrottle) {
  RecordSound();
  game::Customs& customs = SpawnModel(0);
  kit::CarController& car = *customs.car;
  // Heard from the driver's seat, so there is no Doppler between car and listener.
  Ears({0.0F, 1.0F, 0.0F}, &car.transform());
  RunUntilApplied();
  const auto start = static_cast<std::size_t>(engine::Time::timeAsDouble() * kRate);
  std::vector<float> rpm;  // per frame from here
  for (int frame = 0; frame < 8 * 60; ++frame) {
    car.input().throttle = 1.0F;
    Step();
    rpm.push_back(car.engineRpm());
  }
  ASSERT_TRUE(SoundsOf(customs).engineRunning());
  const testing_support::WavMono wav = Recorded();
  // 0.1 s windows every half second: the note's fundamental is the firing rate, rpm / 30.
  constexpr std::size_t kWindow = 4410;
  std::vector<std::pair<float, double>> heard;  // rpm, dominant Hz
  for (int frame = 15; frame + 6 < static_cast<int>(rpm.size()); frame += 30) {
    const float r = rpm[static_cast<std::size_t>(frame)];
    if (std::fabs(rpm[static_cast<std::size_t>(frame) + 6] -
                  rpm[static_cast<std::size_t>(frame) - 3]) > 300.0F) {
      continue;  // a gear change inside the window
    }
    const std::size_t from = start + static_cast<std::size_t>(frame - 3) * kRate / 60;
    const double hz = DominantFrequency(wav.samples, from, kWindow, kRate, 20.0, 400.0);
    heard.emplace_back(r, hz);
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", rpm " << r);
    EXPECT_NEAR(hz, r / 30.0F, std::max(8.0, 0.1 * r / 30.0));
  }
  ASSERT_GE(heard.size(), 6U);
  // Across the run the note went up with the rpm.
  const auto low = std::min_element(heard.begin(), heard.end());
  const auto high = std::max_element(heard.begin(), heard.end());
  EXPECT_GT(high->first, low->first + 1500.0F);
  EXPECT_GT(high->second, low->second * 1.5);
}

TEST_F(CarSoundsTest, TyresSquealOnlyWhileTheySlip) {
  game::Customs& customs = SpawnModel(0);
  kit::CarController& car = *customs.car;
  game::CarSounds& sounds = SoundsOf(customs);
  RunUntilApplied();
  int squealFrames = 0;
  int quietSlipFrames = 0;
  const auto check = [&] {
    engine::AudioSource* squeal = sounds.squealSource();
    ASSERT_NE(squeal, nullptr);
    const bool slipping = sounds.tyreSlip() > sounds.squealFromSlip;
    EXPECT_EQ(squeal->isPlaying(), slipping) << "slip " << sounds.tyreSlip();
    if (squeal->isPlaying()) ++squealFrames;
    if (!slipping) ++quietSlipFrames;
  };
  // Gently up to speed in a straight line: no squeal.
  for (int frame = 0; frame < 5 * 60; ++frame) {
    car.input().throttle = 0.5F;
    Step();
    check();
  }
  EXPECT_EQ(squealFrames, 0);
  // Handbrake turn: the rear slides and squeals, then it rolls out quietly.
  for (int frame = 0; frame < 90; ++frame) {
    car.input().throttle = 0.0F;
    car.input().steering = 1.0F;
    car.input().handbrake = true;
    Step();
    check();
  }
  EXPECT_GT(squealFrames, 10);
  car.input() = kit::VehicleInput{};
  car.input().throttle = -1.0F;
  for (int frame = 0; frame < 4 * 60; ++frame) {
    car.input().steering = 0.0F;
    Step();
    check();
  }
  EXPECT_FALSE(sounds.squealSource()->isPlaying());
  EXPECT_GT(quietSlipFrames, 300);
}

TEST_F(CarSoundsTest, OneImpactSoundPerCrash) {
  struct Case {
    float speed;  // m/s the car drives at into the wall
    int impacts;
    float x;  // each case on its own stretch of ground
    float z;  // start, m before the wall's face at 39.5
  };
  // A gentle nudge is silent; a hard hit is heard once, not once per contact step.
  for (const Case c : {Case{1.5F, 0, -200.0F, 30.0F}, Case{18.0F, 1, 200.0F, 0.0F}}) {
    SCOPED_TRACE(c.speed);
    const float x = c.x;
    engine::GameObject& wall = engine::GameObject::Create("Wall");
    wall.transform().SetPosition({x, 1.0F, 40.0F});
    wall.AddComponent<engine::BoxCollider>().size = engine::Vector3{20.0F, 2.0F, 1.0F};
    game::Customs& customs = SpawnModel(0, {x, 0.0F, c.z});
    kit::CarController& car = *customs.car;
    game::CarSounds& sounds = SoundsOf(customs);
    RunUntilApplied();
    float fastest = 0.0F;
    for (int frame = 0; frame < 10 * 60; ++frame) {
      car.input().throttle = car.currentSpeed() < c.speed ? 1.0F : 0.0F;
      fastest = std::max(fastest, car.currentSpeed());
      Step();
    }
    EXPECT_GT(car.transform().position().z, 35.0F);  // it reached the wall
    EXPECT_EQ(sounds.impactCount(), c.impacts) << "top speed " << fastest;
  }
}

TEST_F(CarSoundsTest, SirenFadesWithDistance) {
  RecordSound();
  game::Customs& customs = SpawnModel(1, {}, [](game::Customs& c) {
    c.car->GetComponent<game::CarSounds>()->sirenWhen = [] { return true; };
  });
  customs.car->GetComponent<engine::Rigidbody>()->isKinematic = true;
  engine::AudioListener& ears = Ears({0.0F, 1.0F, 8.0F});
  RunUntilApplied();
  const auto start = static_cast<std::size_t>(engine::Time::timeAsDouble() * kRate);
  ASSERT_TRUE(SoundsOf(customs).sirenOn());
  const std::vector<float> distances{8.0F, 32.0F, 128.0F};
  for (const float d : distances) {
    ears.transform().SetPosition({0.0F, 1.0F, d});
    StepSeconds(2.0);  // one whole wail at each place
  }
  const testing_support::WavMono wav = Recorded();
  std::vector<double> level;
  for (std::size_t i = 0; i < distances.size(); ++i)
    level.push_back(Rms(wav.samples, start + i * 2 * kRate + 2000, 2 * kRate - 4000));
  SCOPED_TRACE(testing::Message() << level[0] << " " << level[1] << " " << level[2]);
  EXPECT_GT(level[0], 0.02);
  // Inverse distance: a quarter for each fourfold distance (the engine is off: it never moved).
  EXPECT_NEAR(level[1] / level[0], 0.25, 0.05);
  EXPECT_NEAR(level[2] / level[1], 0.25, 0.05);
}

}  // namespace
}  // namespace game_car_tests
