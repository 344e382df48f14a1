#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/WavWriter.h"

namespace engine {

// Sound through OpenAL Soft: positional sources with distance attenuation (inverse distance,
// clamped between a source's min and max distance), Doppler from the source's and the
// listener's velocities, and continuous pitch. Play state and time come from a
// NullAudioBackend fed with game time, so sources behave as in headless runs; OpenAL only makes
// them heard and is stopped when the game-time clock ends a voice.
//
// Two ways out: the default output device (OpenDevice), or the loopback device mixing exactly
// the game time each Advance is given into a WAV file (OpenWavOutput), which needs no sound card
// and gives the same file for the same run. The only OpenAL calls of the game are in here.
class OpenAlBackend final : public AudioBackend {
 public:
  static constexpr int kOutputFrequency = 44100;  // Hz of the WAV output
  static constexpr int kOutputChannels = 2;

  // Plays on the default device. Without one, a warning is logged and the game is silent
  // (isOpen() false); the voices still keep their time.
  static std::unique_ptr<OpenAlBackend> OpenDevice();
  // Mixes into `path` as 16-bit 44.1 kHz stereo. Null, with the reason in `error`, when the
  // file cannot be created or OpenAL has no loopback device.
  static std::unique_ptr<OpenAlBackend> OpenWavOutput(const std::filesystem::path& path,
                                                      std::string& error);

  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  bool isOpen() const { return context_ != nullptr; }
  // Sample frames written to the WAV output so far.
  std::int64_t framesWritten() const { return wav_.framesWritten(); }
  // Ends the WAV output (sizes written, file closed); false if it could not be written.
  // The destructor does it too.
  bool FinishOutput();

  void Play(VoiceId id, std::shared_ptr<const AudioClip> clip, VoiceSettings settings,
            bool afterTimeStep) override;
  void Stop(VoiceId id) override;
  void SetPaused(VoiceId id, bool paused) override;
  void SetSettings(VoiceId id, VoiceSettings settings) override;
  void SetMasterVolume(float volume) override;
  void SetListener(const ListenerPose& pose) override;
  void Advance(float gameSeconds) override;
  bool IsPlaying(VoiceId id) const override { return clock_.IsPlaying(id); }
  float Time(VoiceId id) const override { return clock_.Time(id); }

  // Voices OpenAL is sounding now (a source each), for tests and the benchmark.
  int soundingVoices() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;  // keeps the cached buffer's clip alive
    VoiceSettings settings;
    VoiceSettings applied;  // what OpenAL was last given
    unsigned source = 0;    // OpenAL source name
    bool paused = false;
  };
  struct CachedBuffer {
    std::weak_ptr<const AudioClip> clip;  // guards against a new clip at a freed clip's address
    unsigned buffer = 0;                  // 0 when the clip has no samples
  };

  OpenAlBackend() = default;
  bool OpenContext(void* device, const int* attributes, std::string& error);
  void MakeCurrent() const;
  unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
  unsigned TakeSource();
  void Apply(Voice& voice, bool start);
  void Halt(VoiceId id);
  void Render(std::int64_t frames);

  NullAudioBackend clock_;
  std::map<VoiceId, Voice> voices_;
  std::map<const AudioClip*, CachedBuffer> buffers_;
  std::vector<unsigned> freeSources_;  // made and idle
  int sourceCount_ = 0;                // made so far
  void* device_ = nullptr;             // ALCdevice
  void* context_ = nullptr;            // ALCcontext
  bool loopback_ = false;
  int resampler_ = -1;             // OpenAL resampler every source uses; -1: OpenAL's default
  void* renderSamples_ = nullptr;  // alcRenderSamplesSOFT of the loopback device
  WavWriter wav_;
  double mixedSeconds_ = 0.0;  // game time handed to the loopback mix
  std::vector<std::int16_t> mixBuffer_;
};

}  // namespace engine
