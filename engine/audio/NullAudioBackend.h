#pragma once

#include <map>
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Plays nothing but keeps every voice's time by game time: a clip ends after length ÷ pitch
// seconds unless it loops. Headless runs and tests use it; the desktop backend keeps its own
// play state with one of these so both agree.
class NullAudioBackend final : public AudioBackend {
 public:
  void Play(VoiceId id, std::shared_ptr<const AudioClip> clip, VoiceSettings settings,
            bool afterTimeStep) override;
  void Stop(VoiceId id) override;
  void SetPaused(VoiceId id, bool paused) override;
  void SetSettings(VoiceId id, VoiceSettings settings) override;
  void SetMasterVolume(float volume) override { masterVolume_ = volume; }
  void Advance(float gameSeconds) override;
  bool IsPlaying(VoiceId id) const override { return voices_.contains(id); }
  float Time(VoiceId id) const override;

  float masterVolume() const { return masterVolume_; }
  // What the voice was last given (defaults for a voice that is not playing).
  VoiceSettings settings(VoiceId id) const;
  int voiceCount() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceSettings settings;
    float time = 0.0F;  // seconds into the clip
    bool paused = false;
    bool fresh = false;  // started after this frame's time step, before its Advance
  };

  std::map<VoiceId, Voice> voices_;
  float masterVolume_ = 1.0F;
};

}  // namespace engine
