#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

struct Mix_Chunk;

namespace engine {

// Sound on the desktop through SDL_mixer. Play state and time come from a NullAudioBackend fed
// with game time, so sources behave as in headless runs; SDL only makes them heard and is cut
// off when the game-time clock ends a voice. Pitch is played by resampling the clip (cached per
// clip and pitch step); a pitch or loop set in the frame a clip starts restarts it with those,
// a later pitch change is heard from the next start. When no audio device opens (no sound card,
// or headless without SDL_AUDIODRIVER=dummy), a warning is logged and the game runs silently.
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
  // A clip as SDL plays it at one pitch step.
  struct CachedChunk {
    std::weak_ptr<const AudioClip> clip;  // guards against a new clip at a freed clip's address
    std::vector<std::uint8_t> samples;    // device-format samples the chunk plays, if converted
    ChunkPtr chunk;  // null when SDL could not decode the clip; freed before `samples`
  };
  using ChunkKey = std::pair<const AudioClip*, int>;  // clip, pitch in hundredths
  // A voice SDL is sounding.
  struct Voice {
    std::shared_ptr<const AudioClip> clip;  // keeps the cached chunk's clip alive
    VoiceSettings settings;
    int channel = -1;
    bool paused = false;
  };

  // Starts `voice` on a free SDL channel; false when there is no sound for it.
  bool StartChannel(Voice& voice);
  Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip, int pitchStep);
  void Decode(const AudioClip& clip, CachedChunk& entry);
  void ConvertGenerated(const AudioClip& clip, CachedChunk& entry) const;
  void Resample(const Mix_Chunk& base, int pitchStep, CachedChunk& entry) const;
  void ApplyVolume(const Voice& voice) const;
  void Halt(VoiceId id);

  NullAudioBackend clock_;
  std::map<VoiceId, Voice> voices_;
  std::map<ChunkKey, CachedChunk> chunks_;
  float masterVolume_ = 1.0F;
  bool open_ = false;
  int deviceFrequency_ = 0;
  int deviceChannels_ = 0;
  unsigned short deviceFormat_ = 0;
};

}  // namespace engine
