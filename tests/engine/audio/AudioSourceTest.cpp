/*
 * Checks how an audio source keeps its play state and time, and what it passes on to its backend,
 * using a null backend in place of real output. Each test builds a source, steps an engine with
 * frames of 0.125 s and reads the result from the source or from the backend's voices. Changes to
 * volume and pitch are read back only after a further frame has run. The engine comes with the
 * null backend already in place; one test replaces it midway.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"

namespace {

constexpr double kFrame = 0.125;  // exact in binary, so play times land on frame ends

// At 1000 samples a second each sample is a millisecond, so 0.375 s gives exactly 375. No data is
// written, because these tests depend only on the length.
std::shared_ptr<engine::AudioClip> ClipOfSeconds(float seconds) {
  return engine::AudioClip::Create("tone", static_cast<std::int64_t>(seconds * 1000), 1, 1000);
}

class AudioSourceTest : public testing::Test {
 protected:
  AudioSourceTest() { engine::Time::Reset(); }

  // Switching off playOnAwake leaves the start to the test's own Play call.
  // PlayOnAwakeAndDisablingFollowTheObject builds its source by hand because it needs the default.
  engine::AudioSource& NewSource(std::shared_ptr<engine::AudioClip> clip) {
    auto& source = engine::GameObject::Create("speaker").AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    source.clip = std::move(clip);
    return source;
  }
  // Looked up on each call, so it stays right after SetBackend. The cast to a reference throws
  // std::bad_cast if the module holds another kind of backend.
  engine::NullAudioBackend& Backend() {
    return dynamic_cast<engine::NullAudioBackend&>(engine_.Module<engine::AudioModule>().backend());
  }
  void Frames(int n) { engine_.StepFrames(n); }

  engine::LogCapture log_;
  engine::Engine engine_{engine::EngineOptions{.frameSeconds = kFrame}};
};

TEST_F(AudioSourceTest, NonLoopingClipEndsAfterLengthOverPitch) {
  struct Case {
    float pitch;
    int framesToEnd;  // of 0.125 s for a 1 s clip
  };
  // At pitch 2 the 1 s clip lasts 0.5 s, or 4 frames. One frame before the end the time is 3 *
  // 0.125 * 2 = 0.75 s of clip; at the end it goes back to 0.
  for (const Case c : {Case{1.0F, 8}, Case{2.0F, 4}, Case{0.5F, 16}}) {
    SCOPED_TRACE(c.pitch);
    engine::AudioSource& source = NewSource(ClipOfSeconds(1.0F));
    source.pitch = c.pitch;
    source.Play();
    Frames(c.framesToEnd - 1);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), static_cast<float>((c.framesToEnd - 1) * kFrame * c.pitch));
    Frames(1);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0F);
  }
}

// Plays in its first Update, when game time already includes that frame.
class PlaysInUpdate : public engine::Component {
 public:
  engine::AudioSource* source = nullptr;
  int frameOfPlay = -1;

 protected:
  void Update() override {
    // frameOfPlay doubles as the guard: it is -1 until the one call to Play.
    if (frameOfPlay >= 0) return;
    frameOfPlay = static_cast<int>(engine::Time::frameCount());
    source->Play();
  }
};

TEST_F(AudioSourceTest, ClipStartedInAnUpdateRunsItsFullLengthFromThatFrame) {
  engine::AudioSource& source = NewSource(ClipOfSeconds(0.5F));
  auto& player = source.gameObject().AddComponent<PlaysInUpdate>();
  player.source = &source;
  Frames(1);
  ASSERT_EQ(player.frameOfPlay, 1);
  // The frame that called Play adds nothing to the time. The 0.5 s clip then needs 4 further
  // frames: still playing after 3, over after the fourth.
  EXPECT_EQ(source.time(), 0.0F);
  Frames(3);
  EXPECT_TRUE(source.isPlaying());  // 0.375 s after the play
  Frames(1);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, LoopingClipKeepsPlayingAndWrapsItsTime) {
  engine::AudioSource& source = NewSource(ClipOfSeconds(1.0F));
  source.loop = true;
  source.pitch = 2.0F;
  source.Play();
  Frames(21);  // 2.625 s of game time at pitch 2: 5.25 s of clip
  EXPECT_TRUE(source.isPlaying());
  EXPECT_FLOAT_EQ(source.time(), 0.25F);
  source.loop = false;  // the next end stops it
  // 0.75 s of the clip is left, which pitch 2 plays in 3 frames, so 6 leave a margin.
  Frames(6);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PauseAndZeroTimeScaleHoldTheClip) {
  engine::AudioSource& source = NewSource(ClipOfSeconds(1.0F));
  source.Play();
  Frames(2);
  source.Pause();
  // A paused source reports isPlaying as false, while one held by a zero time scale, further down,
  // still reports true.
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(source.isPaused());
  Frames(20);
  EXPECT_FLOAT_EQ(source.time(), 0.25F);
  source.UnPause();
  engine::Time::timeScale() = 0.0F;
  Frames(20);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_FLOAT_EQ(source.time(), 0.25F);
  engine::Time::timeScale() = 1.0F;
  // 0.25 s was played before the two holds, so the other 0.75 s takes exactly 6 frames.
  Frames(6);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsAndStopEndsEverything) {
  engine::AudioSource& source = NewSource(ClipOfSeconds(1.0F));
  source.Play();
  Frames(4);
  // Play goes back to the beginning at 0.5 s: one frame later the time is 0.125 and not 0.625.
  source.Play();
  Frames(1);
  EXPECT_FLOAT_EQ(source.time(), 0.125F);
  source.PlayOneShot(ClipOfSeconds(1.0F));
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.time(), 0.0F);
  // Stop ends the one-shot as well. That has a voice of its own which isPlaying does not report,
  // so the backend's count is checked too.
  EXPECT_EQ(Backend().voiceCount(), 0);
}

TEST_F(AudioSourceTest, OneShotPlaysOnceBesideTheClip) {
  // With no clip of its own, the source's single voice can only be the one-shot's. It lasts 0.375
  // s, or 3 frames.
  engine::AudioSource& source = NewSource(nullptr);
  source.loop = true;
  source.PlayOneShot(ClipOfSeconds(0.375F), 0.5F);
  EXPECT_FALSE(source.isPlaying());
  ASSERT_EQ(Backend().voiceCount(), 1);
  Frames(2);
  EXPECT_EQ(Backend().voiceCount(), 1);
  Frames(1);
  EXPECT_EQ(Backend().voiceCount(), 0);  // did not take the source's loop
}

TEST_F(AudioSourceTest, BackendGetsVolumeWithMuteAndListenerVolume) {
  engine::AudioSource& source = NewSource(ClipOfSeconds(1.0F));
  source.volume = 1.5F;
  source.Play();
  Frames(1);
  // 1.5 is clamped to 1 on its way to the backend.
  EXPECT_EQ(Backend().settings(source.voice()).volume, 1.0F);
  source.volume = 0.6F;
  source.pitch = 0.74F;
  Frames(1);
  EXPECT_FLOAT_EQ(Backend().settings(source.voice()).volume, 0.6F);
  EXPECT_FLOAT_EQ(Backend().settings(source.voice()).pitch, 0.74F);
  source.mute = true;
  engine::AudioListener::volume() = 0.3F;
  Frames(1);
  EXPECT_EQ(Backend().settings(source.voice()).volume, 0.0F);
  EXPECT_FLOAT_EQ(Backend().masterVolume(), 0.3F);
  EXPECT_TRUE(source.isPlaying());  // muted sound still runs its time
}

TEST_F(AudioSourceTest, PlayOnAwakeAndDisablingFollowTheObject) {
  auto& object = engine::GameObject::Create("music");
  auto& source = object.AddComponent<engine::AudioSource>();  // created before its clip is set
  EXPECT_FALSE(source.isPlaying());
  source.clip = ClipOfSeconds(10.0F);
  // Activation is what triggers playOnAwake. The first time there was no clip yet, so the object
  // is switched off and on to trigger it again.
  object.SetActive(false);
  object.SetActive(true);
  EXPECT_TRUE(source.isPlaying());
  object.SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  EXPECT_FALSE(source.isPlaying());  // a disabled source does not play
  EXPECT_EQ(Backend().voiceCount(), 0);
}

TEST_F(AudioSourceTest, SilentClipFromABadFilePlaysWithoutHarm) {
  engine::AudioSource& source = NewSource(engine::AudioClip::Load("/nonexistent/siren.ogg"));
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "siren.ogg"));
  source.Play();
  // The result of the failed load acts as a sound with no length: without loop it is over by the
  // end of the first frame, with loop it counts as playing while its time stays 0.
  Frames(1);
  EXPECT_FALSE(source.isPlaying());
  source.loop = true;
  source.Play();
  Frames(3);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.time(), 0.0F);
}

TEST_F(AudioSourceTest, DestroyedSourceAndSwappedBackendLeaveNoVoices) {
  engine::AudioSource& source = NewSource(ClipOfSeconds(5.0F));
  source.Play();
  source.PlayOneShot(ClipOfSeconds(5.0F));
  engine::AudioSource& other = NewSource(ClipOfSeconds(5.0F));
  other.Play();
  Frames(1);
  // Three voices are running, two from source and one from other. Destroying the object ends both
  // of its own, the one-shot included, by the end of the next frame.
  engine::Destroy(source.gameObject());
  Frames(1);
  EXPECT_EQ(Backend().voiceCount(), 1);

  engine_.Module<engine::AudioModule>().SetBackend(std::make_unique<engine::NullAudioBackend>());
  // Voices are not carried over to the new backend, so the source no longer counts as playing and
  // needs a new Play.
  EXPECT_FALSE(other.isPlaying());
  other.Play();
  Frames(1);
  EXPECT_TRUE(other.isPlaying());
  EXPECT_EQ(Backend().voiceCount(), 1);
}

}  // namespace

namespace {

// The music and effects sliders scale their own sources only, at once, and mute wins.
TEST_F(AudioSourceTest, GroupGainsScaleTheirSourcesEveryFrame) {
  engine::AudioSource& music = NewSource(ClipOfSeconds(10.0F));
  music.group = engine::AudioGroup::kMusic;
  music.volume = 0.6F;
  engine::AudioSource& effect = NewSource(ClipOfSeconds(10.0F));
  effect.volume = 0.8F;
  music.Play();
  effect.Play();
  Frames(1);
  engine::AudioModule& audio = engine_.Module<engine::AudioModule>();
  audio.groupVolume(engine::AudioGroup::kMusic) = 0.5F;
  Frames(1);
  // 0.6 * 0.5 = 0.3, from a gain changed while the source was already playing. The effect keeps
  // its 0.8, since only the music gain moved.
  EXPECT_FLOAT_EQ(Backend().settings(music.voice()).volume, 0.3F);
  EXPECT_FLOAT_EQ(Backend().settings(effect.voice()).volume, 0.8F);
  audio.groupVolume(engine::AudioGroup::kEffects) = 0.25F;
  audio.listenerVolume() = 0.4F;
  Frames(1);
  // 0.8 * 0.25 = 0.2. The effect was given no group, so kEffects is the default. The listener's
  // 0.4 is not multiplied in here; it reaches the backend as the master volume.
  EXPECT_FLOAT_EQ(Backend().settings(effect.voice()).volume, 0.2F);
  EXPECT_FLOAT_EQ(Backend().masterVolume(), 0.4F);
  music.mute = true;
  Frames(1);
  EXPECT_EQ(Backend().settings(music.voice()).volume, 0.0F);
}

}  // namespace
