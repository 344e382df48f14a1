#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

struct Mix_Chunk;

namespace engine {

// Sound on the desktop through SDL_mixer. Play state and time come from a NullAudioBackend fed
// with game time, so sources behave as in headless runs; SDL only makes them heard and is cut
// off when the game-time clock ends a voice. Pitch changes play time, not the sound (SDL_mixer
// plays a chunk at its own rate). When no audio device opens (no sound card, or headless
// without SDL_AUDIODRIVER=dummy), a warning is logged and the game runs silently.
class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  bool isOpen() const { return open_; }

  void Play(VoiceId id, std::shared_ptr<const AudioClip> clip, VoiceSettings settings,
            bool afterTimeStep) override;
  void Stop(VoiceId id) override;
  void SetPaused(VoiceId id, bool paused) override;
  void SetSettings(VoiceId id, VoiceSettings settings) override;
  void SetMasterVolume(float volume) override;
  void Advance(float gameSeconds) override;
  bool IsPlaying(VoiceId id) const override { return clock_.IsPlaying(id); }
  float Time(VoiceId id) const override { return clock_.Time(id); }

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
  struct CachedChunk {
    std::weak_ptr<const AudioClip> clip;  // guards against a new clip at a freed clip's address
    std::vector<std::uint8_t> samples;    // device-format samples of a generated clip
    ChunkPtr chunk;  // null when SDL could not decode the clip; freed before `samples`
  };
  struct Channel {
    int channel = -1;
    float volume = 1.0F;
  };

  Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
  // Fills `entry` with the clip's samples in the device format and a chunk playing them.
  void ConvertGenerated(const AudioClip& clip, CachedChunk& entry) const;
  void ApplyVolume(const Channel& c) const;
  void Halt(VoiceId id);

  NullAudioBackend clock_;
  std::map<VoiceId, Channel> channels_;
  std::map<const AudioClip*, CachedChunk> chunks_;
  float masterVolume_ = 1.0F;
  bool open_ = false;
  int deviceFrequency_ = 0;
  int deviceChannels_ = 0;
  unsigned short deviceFormat_ = 0;
};

}  // namespace engine
