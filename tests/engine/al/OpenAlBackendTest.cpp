/*
 * Plays generated sine tones through an OpenAL backend that writes a WAV file, then measures the
 * file's frequency, loudness and channel balance. The fixture hands the backend to the engine's
 * audio module and keeps a raw pointer, so that a test can step frames and then close the output.
 * Every test calls FinishOutput before it reads the file. The length of the recording follows game
 * time: a frame is 1/60 s, or 735 samples at 44100 Hz.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "engine/al/OpenAlBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::DominantFrequency;
using testing_support::ReadWav16;
using testing_support::Rms;

constexpr int kRate = engine::OpenAlBackend::kOutputFrequency;

// Half-amplitude mono tone. With a whole number of hertz and the default one second, the clip
// holds whole cycles, such as 440, so a looping source joins end to start without a jump that
// would disturb the measurement.
std::shared_ptr<engine::AudioClip> Sine(float hz, float seconds = 1.0F) {
  const auto frames = static_cast<std::int64_t>(seconds * kRate);
  auto clip = engine::AudioClip::Create("sine", frames, 1, kRate);
  std::vector<float> data(static_cast<std::size_t>(frames));
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] =
        0.5F * std::sin(2.0F * std::numbers::pi_v<float> * hz * static_cast<float>(i) / kRate);
  clip->SetData(data, 0);
  return clip;
}

class OpenAlBackendTest : public testing::Test {
 protected:
  OpenAlBackendTest() {
    engine::Time::Reset();
    std::string error;
    auto backend = engine::OpenAlBackend::OpenWavOutput(wavPath(), error);
    EXPECT_NE(backend, nullptr) << error;
    // Taken before the move below empties the unique_ptr. The audio module owns the backend from
    // then on.
    backend_ = backend.get();
    engine_.Module<engine::AudioModule>().SetBackend(std::move(backend));
    listener_ = &engine::GameObject::Create("ears").AddComponent<engine::AudioListener>();
  }

  std::string wavPath() const { return (dir_.path() / "out.wav").string(); }

  // Looping and not yet started, so that a test can set pitch, mute or distance before it calls
  // Play.
  engine::AudioSource& Speaker(std::shared_ptr<engine::AudioClip> clip, engine::Vector3 at = {}) {
    auto& object = engine::GameObject::Create("speaker");
    object.transform().SetPosition(at);
    auto& source = object.AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    source.loop = true;
    source.clip = std::move(clip);
    return source;
  }

  // Steps the frames, closes the file and reads it back.
  testing_support::WavMono Finish(int frames) {
    engine_.StepFrames(frames);
    EXPECT_TRUE(backend_->FinishOutput());
    return ReadWav16(wavPath());
  }

  // Declared before engine_ and so destroyed after it: the directory outlives the engine whose
  // backend writes into it.
  testing_support::TempDir dir_;
  engine::Engine engine_{engine::EngineOptions{.frameSeconds = 1.0 / 60.0}};
  engine::OpenAlBackend* backend_ = nullptr;
  engine::AudioListener* listener_ = nullptr;
};

TEST_F(OpenAlBackendTest, WritesGameTimeAsSixteenBitStereo) {
  Speaker(Sine(440.0F)).Play();
  const testing_support::WavMono wav = Finish(90);  // 1.5 s of game time
  EXPECT_EQ(wav.frequency, 44100);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.bits, 16);
  // 1.5 s * 44100 = 66150, counted per channel and not for both together.
  EXPECT_EQ(wav.samples.size(), 66150U);
  EXPECT_NEAR(DominantFrequency(wav.samples, 22050, 8192, kRate, 300, 600), 440.0, 2.0);
}

TEST_F(OpenAlBackendTest, PitchIsContinuousAndTimeScaleZeroIsSilent) {
  engine::AudioSource& source = Speaker(Sine(300.0F));
  source.pitch = 1.37F;
  source.Play();
  engine_.StepFrames(30);
  engine::Time::timeScale() = 0.0F;
  engine_.StepFrames(30);  // no game time: nothing is mixed
  engine::Time::timeScale() = 1.0F;
  const testing_support::WavMono wav = Finish(30);
  // Only 60 of the 90 frames carry game time, and 60 / 60 * 44100 = 44100. The pitch moves the
  // tone to 300 * 1.37 = 411 Hz.
  ASSERT_EQ(wav.samples.size(), 44100U);
  EXPECT_NEAR(DominantFrequency(wav.samples, 4000, 8192, kRate, 200, 700), 411.0, 2.0);
}

TEST_F(OpenAlBackendTest, MuteAndPauseAreSilent) {
  engine::AudioSource& source = Speaker(Sine(440.0F));
  source.mute = true;
  source.Play();
  engine_.StepFrames(30);
  // Unmuted before the pause, so the second half tests Pause alone and cannot be silent because of
  // mute.
  source.mute = false;
  source.Pause();
  const testing_support::WavMono wav = Finish(30);
  EXPECT_LT(Rms(wav.samples, 1000, 40000), 1e-3);  // below -60 dB: only the gain ramp is left
}

TEST_F(OpenAlBackendTest, SpatialSoundFallsWithDistance) {
  engine::AudioSource& source = Speaker(Sine(440.0F), {0.0F, 0.0F, 2.0F});
  source.spatialBlend = 1.0F;
  source.minDistance = 2.0F;
  source.Play();
  engine_.StepFrames(60);
  source.transform().SetPosition(engine::Vector3{0.0F, 0.0F, 20.0F});
  const testing_support::WavMono wav = Finish(60);
  // Each window skips the first quarter second (11025 samples) of its half, which keeps the move
  // at sample 44100 out of both.
  const double near = Rms(wav.samples, 11025, 22050);
  const double far = Rms(wav.samples, 44100 + 11025, 22050);
  EXPECT_GT(near, 0.05);
  // Inverse distance from 2 m: a tenth at 20 m.
  EXPECT_NEAR(far / near, 0.1, 0.02);
}

TEST_F(OpenAlBackendTest, LeftAndRightFollowTheListenersView) {
  // x is to the right of a listener looking along +z; turned round, the sound is on its left.
  engine::AudioSource& source = Speaker(Sine(440.0F), {5.0F, 0.0F, 0.0F});
  source.spatialBlend = 1.0F;
  source.Play();
  engine_.StepFrames(30);
  ASSERT_TRUE(backend_->FinishOutput());
  // WavMono has a single run of samples, so the two channels are taken from the raw bytes instead.
  std::ifstream in(wavPath(), std::ios::binary);
  std::vector<char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  double left = 0.0;
  double right = 0.0;
  // The samples start after the 44-byte header, 4 bytes per stereo frame with the left one first.
  // Skipping 10000 leaves 12050 of the 22050 that 30 game frames give.
  for (std::size_t at = 44 + 4 * 10000; at + 4 <= b.size(); at += 4) {
    std::int16_t l = 0;
    std::int16_t r = 0;
    std::memcpy(&l, &b[at], 2);
    std::memcpy(&r, &b[at + 2], 2);
    left += std::abs(l);
    right += std::abs(r);
  }
  EXPECT_GT(right, 2.0 * left);
}

TEST_F(OpenAlBackendTest, DopplerRaisesAnApproachingSound) {
  // A source passing the listener at 40 m/s: higher while coming, lower while going.
  engine::AudioSource& source = Speaker(Sine(400.0F), {0.0F, 0.0F, 60.0F});
  source.spatialBlend = 1.0F;
  source.minDistance = 5.0F;
  source.Play();
  for (int frame = 0; frame < 180; ++frame) {
    // Only the position is set, so the speed has to come from the movement between frames: 40 /
    // 60, about 0.67 m each.
    source.transform().SetPosition(
        engine::Vector3{2.0F, 0.0F, 60.0F - 40.0F * static_cast<float>(frame) / 60.0F});
    engine_.StepFrames(1);
  }
  ASSERT_TRUE(backend_->FinishOutput());
  const testing_support::WavMono wav = ReadWav16(wavPath());
  // The source passes z = 0 at frame 90, sample 66150. The first window covers about z = 40 to 25
  // and the second about -24 to -38, far enough out that the 2 m offset to the side hardly lowers
  // the speed along the line to the listener.
  const double coming = DominantFrequency(wav.samples, 22050, 16384, kRate, 300, 500);
  const double going = DominantFrequency(wav.samples, 44100 * 2 + 4000, 16384, kRate, 300, 500);
  // 343.3 / (343.3 ∓ 40): about 451 Hz coming, 358 Hz going.
  EXPECT_NEAR(coming, 451.0, 4.0);
  EXPECT_NEAR(going, 358.0, 4.0);
}

}  // namespace
