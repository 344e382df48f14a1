/*
 * Plays clips through SDL_mixer while a game-time clock decides what is playing and for how long.
 * Play, stop, pause and settings calls go to the clock first and then to the SDL channel, so
 * timing holds even with no device or no free channel. A voice gets its samples from a cache of
 * chunks keyed by clip and pitch: the clip is decoded or converted at normal pitch, and other
 * pitches are resampled from that chunk. Advance then compares the clock with SDL and cuts off,
 * restarts or drops voices.
 */
#include "engine/gl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/math/MathUtil.h"

namespace engine {
namespace {

constexpr int kMixChannels = 32;
constexpr int kChunkBytes = 1024;
constexpr int kUnitPitch = 100;  // pitch steps are hundredths
// The range SDL resamples to; the game-time clock still honours any pitch.
constexpr float kMinSoundPitch = 0.1F;
constexpr float kMaxSoundPitch = 4.0F;

// Rounds a pitch to the step that keys the chunk cache, so 1.234 and 1.23 both give 123 and share
// a chunk. Clamping comes first: 0 gives 10 and 9 gives 400, which keeps the resampling rate above
// zero.
int PitchStep(float pitch) {
  return static_cast<int>(std::lround(Clamp(pitch, kMinSoundPitch, kMaxSoundPitch) * kUnitPitch));
}

// Converts `bytes` in place from one format to another (SDL needs len × len_mult bytes of
// room); false, with a warning, when SDL cannot.
bool Convert(std::vector<std::uint8_t>& bytes, SDL_AudioFormat fromFormat, int fromChannels,
             int fromRate, SDL_AudioFormat toFormat, int toChannels, int toRate,
             const std::string& clipName) {
  SDL_AudioCVT cvt{};
  if (SDL_BuildAudioCVT(&cvt, fromFormat, static_cast<Uint8>(fromChannels), fromRate, toFormat,
                        static_cast<Uint8>(toChannels), toRate) < 0) {
    Log::Warning(
        fmt::format("Audio clip \"{}\" cannot be converted: {}", clipName, SDL_GetError()));
    return false;
  }
  // Taken before the buffer grows, because SDL needs the true input size in len while buf has room
  // for the conversion: with len_mult 4, 1000 bytes get a 4000-byte buffer.
  const std::size_t length = bytes.size();
  bytes.resize(length * static_cast<std::size_t>(cvt.len_mult));
  cvt.buf = bytes.data();
  cvt.len = static_cast<int>(length);
  if (SDL_ConvertAudio(&cvt) != 0) {
    Log::Warning(
        fmt::format("Audio clip \"{}\" cannot be converted: {}", clipName, SDL_GetError()));
    return false;
  }
  bytes.resize(static_cast<std::size_t>(cvt.len_cvt));  // shrinking keeps the buffer in place
  return true;
}

}  // namespace

void SdlAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
  Mix_FreeChunk(chunk);
}

// A failure undoes what had started before it and leaves open_ false; the backend then runs as a
// clock without sound.
SdlAudioBackend::SdlAudioBackend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(fmt::format("Audio is off: {}", SDL_GetError()));
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
    Log::Warning(fmt::format("Audio is off: {}", Mix_GetError()));
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // The device may open with other values than those asked for, so converted clips are matched to
  // what it reports.
  Uint16 format = 0;
  Mix_QuerySpec(&deviceFrequency_, &format, &deviceChannels_);
  deviceFormat_ = format;
  Mix_AllocateChannels(kMixChannels);
  open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() {
  if (!open_) return;
  // Channels stop before the chunks they read are freed.
  Mix_HaltChannel(-1);
  voices_.clear();
  chunks_.clear();  // chunks go before the device closes
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Play(VoiceId id, std::shared_ptr<const AudioClip> clip,
                           VoiceSettings settings, bool afterTimeStep) {
  // The clock is told before clip is moved from below, and also when nothing can be heard.
  clock_.Play(id, clip, settings, afterTimeStep);
  // Replaying an id ends its old sound first; otherwise that channel would play on with no voice
  // pointing at it.
  Halt(id);
  if (!open_ || clip == nullptr) return;
  Voice voice{std::move(clip), settings};
  if (StartChannel(voice)) voices_[id] = std::move(voice);
}

void SdlAudioBackend::Stop(VoiceId id) {
  clock_.Stop(id);
  Halt(id);
}

void SdlAudioBackend::SetPaused(VoiceId id, bool paused) {
  clock_.SetPaused(id, paused);
  const auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.paused = paused;
  if (paused) {
    Mix_Pause(it->second.channel);
  } else {
    Mix_Resume(it->second.channel);
  }
}

void SdlAudioBackend::SetSettings(VoiceId id, VoiceSettings settings) {
  clock_.SetSettings(id, settings);
  const auto it = voices_.find(id);
  if (it == voices_.end()) return;
  Voice& voice = it->second;
  // Compares rounded steps, so going from 1.001 to 1.002 does not restart the sound.
  const bool soundChanged = PitchStep(settings.pitch) != PitchStep(voice.settings.pitch) ||
                            settings.loop != voice.settings.loop;
  voice.settings = settings;
  // Sources often set loop and pitch right after Play: start over with them while nothing has
  // been heard yet. Later, a loop switched on is picked up in Advance when SDL runs out.
  if (soundChanged && clock_.Time(id) == 0.0F && !voice.paused) {
    Mix_HaltChannel(voice.channel);
    // The erase leaves voice dangling, so nothing may use it afterwards. The clock still keeps the
    // voice's time.
    if (!StartChannel(voice)) voices_.erase(it);
    return;
  }
  ApplyVolume(voice);
}

void SdlAudioBackend::SetMasterVolume(float volume) {
  if (masterVolume_ == volume) return;
  masterVolume_ = volume;
  for (const auto& [id, voice] : voices_)
    ApplyVolume(voice);
}

void SdlAudioBackend::Advance(float gameSeconds) {
  // The clock moves first so that the loop sees this step's endings. A voice it has finished is
  // cut even if SDL has samples left, as when game time runs faster than real time.
  clock_.Advance(gameSeconds);
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& voice = it->second;
    if (!clock_.IsPlaying(it->first)) {
      Mix_HaltChannel(voice.channel);
      it = voices_.erase(it);
      continue;
    }
    // SDL ran out before the clock did. A looping voice starts again; a one-shot loses its entry
    // here while the clock goes on reporting its state.
    const bool ranOut = !voice.paused && Mix_Playing(voice.channel) == 0;
    if (ranOut && (!voice.settings.loop || !StartChannel(voice))) {
      it = voices_.erase(it);
      continue;
    }
    ++it;
  }
}

bool SdlAudioBackend::StartChannel(Voice& voice) {
  Mix_Chunk* chunk = ChunkFor(voice.clip, PitchStep(voice.settings.pitch));
  if (chunk == nullptr) return false;
  const int channel = Mix_PlayChannel(-1, chunk, voice.settings.loop ? -1 : 0);
  if (channel < 0) return false;  // every channel busy: the voice still keeps its time
  // SDL may hand out a channel whose earlier sound it finished before game time did.
  std::erase_if(voices_, [channel, &voice](const auto& entry) {
    return entry.second.channel == channel && &entry.second != &voice;
  });
  voice.channel = channel;
  // A channel keeps the volume of its last sound, so a start has to set it.
  ApplyVolume(voice);
  return true;
}

// Finds or builds the chunk for one clip and pitch step. A failed build is cached as a null chunk,
// so a broken clip is not decoded and warned about at each play. The chunk stays owned by chunks_.
Mix_Chunk* SdlAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip, int pitchStep) {
  const ChunkKey key{clip.get(), pitchStep};
  if (auto it = chunks_.find(key); it != chunks_.end()) {
    if (it->second.clip.lock() == clip) return it->second.chunk.get();
  }
  // A miss is rare (first play of a clip or pitch): drop what belongs to freed clips.
  std::erase_if(chunks_, [](const auto& entry) { return entry.second.clip.expired(); });
  CachedChunk entry;
  entry.clip = clip;
  if (pitchStep == kUnitPitch) {
    Decode(*clip, entry);
  } else if (const Mix_Chunk* base = ChunkFor(clip, kUnitPitch)) {
    // The recursive call goes one level deep and caches the normal-pitch chunk too. Map entries do
    // not move, so base stays valid here.
    Resample(*base, pitchStep, entry);
  }
  Mix_Chunk* chunk = entry.chunk.get();
  // Moving the vector hands over its buffer, so the chunk's pointer into samples stays good.
  chunks_[key] = std::move(entry);
  return chunk;
}

void SdlAudioBackend::Decode(const AudioClip& clip, CachedChunk& entry) {
  switch (clip.source()) {
    case AudioClipSource::kSilent:
      break;
    case AudioClipSource::kWav:
    case AudioClipSource::kOggVorbis:
      // Mix_LoadWAV converts to the device format and the chunk owns the result, so entry.samples
      // stays empty.
      entry.chunk.reset(Mix_LoadWAV(clip.path().string().c_str()));
      if (entry.chunk == nullptr) {
        Log::Warning(fmt::format("Audio clip \"{}\" cannot be played: {}", clip.path().string(),
                                 Mix_GetError()));
      }
      break;
    case AudioClipSource::kGenerated:
      ConvertGenerated(clip, entry);
      break;
  }
}

void SdlAudioBackend::ConvertGenerated(const AudioClip& clip, CachedChunk& entry) const {
  const std::vector<float>& data = clip.data();
  if (data.empty()) return;
  entry.samples.resize(data.size() * sizeof(float));
  std::memcpy(entry.samples.data(), data.data(), entry.samples.size());
  if (!Convert(entry.samples, AUDIO_F32SYS, clip.channels(), clip.frequency(), deviceFormat_,
               deviceChannels_, deviceFrequency_, clip.name)) {
    entry.samples.clear();
    return;
  }
  // The chunk plays the vector's bytes without owning them.
  entry.chunk.reset(
      Mix_QuickLoad_RAW(entry.samples.data(), static_cast<Uint32>(entry.samples.size())));
}

// Relabels the samples' rate and converts back: on a 48000 Hz device, step 150 gives a source rate
// of 72000, which leaves two thirds of the samples and plays 1.5 times as fast.
void SdlAudioBackend::Resample(const Mix_Chunk& base, int pitchStep, CachedChunk& entry) const {
  entry.samples.assign(base.abuf, base.abuf + base.alen);
  // Sound recorded at rate × pitch and played at rate runs pitch times faster.
  const int fromRate = deviceFrequency_ * pitchStep / kUnitPitch;
  const std::string name = entry.clip.lock() != nullptr ? entry.clip.lock()->name : "";
  if (!Convert(entry.samples, deviceFormat_, deviceChannels_, fromRate, deviceFormat_,
               deviceChannels_, deviceFrequency_, name)) {
    entry.samples.clear();
    return;
  }
  entry.chunk.reset(
      Mix_QuickLoad_RAW(entry.samples.data(), static_cast<Uint32>(entry.samples.size())));
}

void SdlAudioBackend::ApplyVolume(const Voice& voice) const {
  // A voice at 0.5 under a master of 0.5 gives 0.25, which SDL gets as 32 of 128.
  const float v = Clamp01(voice.settings.volume) * Clamp01(masterVolume_);
  Mix_Volume(voice.channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::Halt(VoiceId id) {
  const auto it = voices_.find(id);
  if (it == voices_.end()) return;
  Mix_HaltChannel(it->second.channel);
  voices_.erase(it);
}

}  // namespace engine
