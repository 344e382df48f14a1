/*
 * Checks that the audio backend moves its voices by the game time passed to Advance, both on SDL's
 * dummy driver and with no device at all. A test sets the driver variable before building the
 * backend, plays the half-second tone and advances time by hand, so nothing waits for real sound.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/gl/SdlAudioBackend.h"

namespace {

// A half-second 440 Hz tone at 22050 Hz, mono.
std::shared_ptr<engine::AudioClip> Tone() {
  constexpr int kRate = 22050;
  // 22050 / 2 = 11025 samples, exactly half a second; the end times the tests expect rest on this
  // length.
  auto clip = engine::AudioClip::Create("tone", kRate / 2, 1, kRate);
  std::vector<float> samples(kRate / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.2F * std::sin(2.0F * 3.14159265F * 440.0F * static_cast<float>(i) / kRate);
  }
  clip->SetData(samples, 0);
  return clip;
}

// Each case picks the SDL audio driver before the backend opens the device.
class SdlAudioBackendTest : public ::testing::Test {
 protected:
  void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
  // Created with the fixture, so it is already listening when a backend logs while opening.
  engine::LogCapture log;
};

TEST_F(SdlAudioBackendTest, PlaysOnTheDummyDeviceAndKeepsGameTime) {
  UseDriver("dummy");
  engine::Log::SetStderr(false);
  engine::SdlAudioBackend backend;
  ASSERT_TRUE(backend.isOpen()) << "the dummy driver always opens";
  const auto clip = Tone();
  backend.Play(1, clip, {1.0F, 2.0F, false}, false);
  backend.Play(2, clip, {1.0F, 1.0F, true}, false);
  backend.Advance(0.2F);
  EXPECT_TRUE(backend.IsPlaying(1));
  EXPECT_NEAR(backend.Time(1), 0.4F, 1e-4F);
  backend.Advance(0.1F);
  EXPECT_FALSE(backend.IsPlaying(1)) << "0.5 s at double speed ends after 0.25 s";
  // 1.3 s in total carries the looping voice past the clip's end twice.
  backend.Advance(1.0F);
  EXPECT_TRUE(backend.IsPlaying(2)) << "a looping voice keeps playing";
  backend.Stop(2);
  EXPECT_FALSE(backend.IsPlaying(2));
  engine::Log::SetStderr(true);
}

TEST_F(SdlAudioBackendTest, NoDeviceMeansSilenceNotFailure) {
  UseDriver("no-such-driver");
  engine::Log::SetStderr(false);
  engine::SdlAudioBackend backend;
  EXPECT_FALSE(backend.isOpen());
  EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning, "Audio is off"));
  backend.Play(1, Tone(), {1.0F, 1.0F, false}, false);
  backend.Advance(0.3F);
  EXPECT_TRUE(backend.IsPlaying(1)) << "time is still kept without a device";
  // 0.6 s in total, past the half-second end at normal speed.
  backend.Advance(0.3F);
  EXPECT_FALSE(backend.IsPlaying(1));
  engine::Log::SetStderr(true);
}

}  // namespace
