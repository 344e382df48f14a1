#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/math/Vector3.h"

namespace engine {

class AudioClip;

// One playing sound, named by the audio module; ids are never reused within a run.
using VoiceId = std::uint64_t;

struct VoiceSettings {
  float volume = 1.0F;  // 0..1, the source's volume with mute and one-shot scale applied
  float pitch = 1.0F;   // playback speed factor; 0 holds the sound where it is
  bool loop = false;
  // Heard from a place in the world (mono clips): attenuated by distance from the listener and
  // shifted by Doppler. Off: heard as it is, wherever the listener stands.
  bool spatial = false;
  Vector3 position;            // world, m
  Vector3 velocity;            // world, m/s, for Doppler
  float minDistance = 1.0F;    // m within which the sound is at full volume
  float maxDistance = 500.0F;  // m past which it fades no further
  float dopplerLevel = 1.0F;   // 0 no Doppler shift … 1 full
};

// Where the scene is heard from: the active camera, or an enabled AudioListener.
struct ListenerPose {
  Vector3 position;  // world, m
  Vector3 forward{0.0F, 0.0F, 1.0F};
  Vector3 up{0.0F, 1.0F, 0.0F};
  Vector3 velocity;  // m/s
};

// Where the audio module's voices go. Play state and play time follow game time in every
// backend (see NullAudioBackend), so game code sees the same sources with or without sound.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Starts `clip` from its beginning. `afterTimeStep` is true when the frame's time has already
  // moved on (a component hook started it): that frame's Advance then leaves the voice at 0, so a
  // clip started at game time t plays until t + length / pitch.
  virtual void Play(VoiceId id, std::shared_ptr<const AudioClip> clip, VoiceSettings settings,
                    bool afterTimeStep) = 0;
  virtual void Stop(VoiceId id) = 0;
  virtual void SetPaused(VoiceId id, bool paused) = 0;
  virtual void SetSettings(VoiceId id, VoiceSettings settings) = 0;
  // The listener's global volume, 0..1.
  virtual void SetMasterVolume(float volume) = 0;
  // Moves the listener; backends without space ignore it.
  virtual void SetListener(const ListenerPose& /*pose*/) {}
  // Moves every unpaused voice on by `gameSeconds` × pitch; ends clips that ran out.
  virtual void Advance(float gameSeconds) = 0;

  // True until the voice is stopped or its non-looping clip has ended (paused voices too).
  virtual bool IsPlaying(VoiceId id) const = 0;
  // Seconds into the clip (0 for voices that are not playing).
  virtual float Time(VoiceId id) const = 0;
};

}  // namespace engine
