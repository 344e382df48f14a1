/*
 * Starts, stops and updates the voices of one source: a main voice for its clip and a list of
 * one-shots. Play and PlayOneShot take a fresh id from the audio module, start it on the backend
 * and register the source, after which the module calls SyncVoices each frame. That call measures
 * velocity, sends the current settings and forgets voices that have ended. Settings builds what
 * the backend receives from the public fields.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"

namespace engine {
namespace {

AudioModule& Audio() {
  return Engine::Current().Module<AudioModule>();
}

// Between a frame's time step and the audio module's step, game time already includes the
// frame; before the step (or between frames) the frame's time is still ahead of the sound.
bool AfterTimeStep() {
  switch (Engine::Current().phase()) {
    case FramePhase::kFixedSteps:
    case FramePhase::kStart:
    case FramePhase::kUpdate:
    case FramePhase::kLateUpdate:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A restart stops the old voice and takes a new id; one-shots keep playing.
void AudioSource::Play() {
  if (clip == nullptr || !isActiveAndEnabled()) return;
  AudioModule& audio = Audio();
  AudioBackend& backend = audio.backend();
  if (voice_ != 0) backend.Stop(voice_);
  voice_ = audio.NextVoiceId();
  paused_ = false;
  backend.Play(voice_, clip, Settings(1.0F, loop), AfterTimeStep());
  audio.Register(*this);
}

void AudioSource::Stop() {
  StopVoices();
  paused_ = false;
}

void AudioSource::Pause() {
  // Without a voice there is nothing to hold, so a pause before Play does not carry over to it.
  if (voice_ == 0 || paused_) return;
  paused_ = true;
  Audio().backend().SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (voice_ != 0) Audio().backend().SetPaused(voice_, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (oneShot == nullptr || !isActiveAndEnabled()) return;
  AudioModule& audio = Audio();
  const OneShot shot{audio.NextVoiceId(), volumeScale};
  audio.backend().Play(shot.id, std::move(oneShot), Settings(volumeScale, false), AfterTimeStep());
  oneShots_.push_back(shot);
  audio.Register(*this);
}

bool AudioSource::isPlaying() const {
  if (voice_ == 0 || paused_) return false;
  const AudioModule* audio = Engine::Current().FindModule<AudioModule>();
  return audio != nullptr && audio->backend().IsPlaying(voice_);
}

float AudioSource::time() const {
  if (voice_ == 0) return 0.0F;
  const AudioModule* audio = Engine::Current().FindModule<AudioModule>();
  return audio != nullptr ? audio->backend().Time(voice_) : 0.0F;
}

void AudioSource::SyncVoices(AudioBackend& backend, float deltaTime) {
  if (voice_ == 0 && oneShots_.empty()) {
    havePosition_ = false;  // the next sound starts its velocity afresh
    return;
  }
  const Vector3 here = transform().position();
  // A zero time step keeps the previous velocity and avoids dividing by zero; the first sync of a
  // play resets it. Moving 3 m in 0.1 s gives 30 m/s.
  if (havePosition_ && deltaTime > 0.0F) {
    velocity_ = (here - lastPosition_) * (1.0F / deltaTime);
  } else if (!havePosition_) {
    velocity_ = Vector3{};
  }
  lastPosition_ = here;
  havePosition_ = true;
  if (voice_ != 0) {
    // Paused voices still count as playing here, so a pause survives the sync; a clip that ran out
    // clears both the id and the pause.
    if (backend.IsPlaying(voice_)) {
      backend.SetSettings(voice_, Settings(1.0F, loop));
    } else {
      voice_ = 0;
      paused_ = false;
    }
  }
  // Ended one-shots go first, so settings are sent only for live voices.
  std::erase_if(oneShots_, [&backend](const OneShot& s) { return !backend.IsPlaying(s.id); });
  for (const OneShot& s : oneShots_) {
    backend.SetSettings(s.id, Settings(s.volumeScale, false));
  }
}

void AudioSource::ForgetVoices() {
  havePosition_ = false;
  voice_ = 0;
  paused_ = false;
  oneShots_.clear();
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip != nullptr) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

// The module's list holds a raw pointer to this source, so it must be taken out here.
void AudioSource::OnDestroy() {
  StopVoices();
  if (AudioModule* audio = Engine::Current().FindModule<AudioModule>()) audio->Unregister(*this);
}

VoiceSettings AudioSource::Settings(float volumeScale, bool looping) const {
  VoiceSettings settings;
  // Volume 0.8, scale 1.5 and group gain 0.5 give 0.6; a product above 1 is cut to 1.
  settings.volume = mute ? 0.0F : Clamp01(volume * volumeScale * Audio().groupVolume(group));
  settings.pitch = pitch;
  settings.loop = looping;
  settings.spatial = spatialBlend >= 0.5F;
  if (settings.spatial) {
    // Before the first sync (a sound started this frame) the object's place is all there is.
    settings.position = havePosition_ ? lastPosition_ : transform().position();
    settings.velocity = velocity_;
    settings.minDistance = std::max(0.01F, minDistance);
    // Keeps the range from inverting: minDistance 5 with maxDistance 2 gives 5 and 5.
    settings.maxDistance = std::max(settings.minDistance, maxDistance);
    settings.dopplerLevel = Clamp01(dopplerLevel);
  }
  return settings;
}

void AudioSource::StopVoices() {
  // Returns before calling Audio(), so a source with no voices does not need the module.
  if (voice_ == 0 && oneShots_.empty()) return;
  AudioBackend& backend = Audio().backend();
  if (voice_ != 0) backend.Stop(voice_);
  for (const OneShot& s : oneShots_)
    backend.Stop(s.id);
  ForgetVoices();
}

}  // namespace engine
