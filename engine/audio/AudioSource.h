#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioGroup.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;

// Plays clips through the audio module's backend. Play state and time follow scaled game time,
// so a pause at time scale 0 holds every sound.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;  // what Play starts
  float volume = 1.0F;              // 0..1
  float pitch = 1.0F;               // playback speed factor; length ÷ pitch is the play time
  bool loop = false;
  bool playOnAwake = true;  // Play when enabled, if a clip is set
  bool mute = false;        // silent, but time runs on
  // 0: heard as it is (music, clicks); 1: heard from the object's place, fading with distance
  // and shifted by Doppler (mono clips). Below 0.5 counts as 0, from 0.5 as 1.
  float spatialBlend = 0.0F;
  float minDistance = 1.0F;    // m within which a spatial sound is at full volume
  float maxDistance = 500.0F;  // m past which it fades no further
  float dopplerLevel = 1.0F;   // 0 none … 1 full
  // The volume slider this source follows; its gain multiplies `volume` every frame.
  AudioGroup group = AudioGroup::kEffects;

  // Starts `clip` from the beginning (restarting it if it plays). Ignored without a clip or
  // while the source is disabled.
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // Plays `oneShot` once alongside the source's clip, at volume × volumeScale.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0F);

  // The source's own clip is sounding (false when paused, stopped or ended); one-shots do not
  // count.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // The voice of the source's clip (0 when none), for tests and the desktop mixer.
  VoiceId voice() const { return voice_; }
  // Seconds into the clip, 0 when not playing.
  float time() const;

  // The audio module calls this each frame to hand the current fields to the backend;
  // `deltaTime` (game seconds since the last call) turns the object's movement into the
  // velocity Doppler hears.
  void SyncVoices(AudioBackend& backend, float deltaTime);
  // The backend changed: every voice of the old one is gone.
  void ForgetVoices();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    VoiceId id = 0;
    float volumeScale = 1.0F;
  };

  VoiceSettings Settings(float volumeScale, bool looping) const;
  void StopVoices();

  VoiceId voice_ = 0;          // 0 when the clip is not playing
  Vector3 lastPosition_;       // world, at the last sync
  Vector3 velocity_;           // m/s over the last frame
  bool havePosition_ = false;  // lastPosition_ is from a sync of this play
  bool paused_ = false;
  std::vector<OneShot> oneShots_;
};

}  // namespace engine
