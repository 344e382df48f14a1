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

}  // namespace

void SdlAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
  Mix_FreeChunk(chunk);
}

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
  Uint16 format = 0;
  Mix_QuerySpec(&deviceFrequency_, &format, &deviceChannels_);
  deviceFormat_ = format;
  Mix_AllocateChannels(kMixChannels);
  open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  chunks_.clear();  // chunks go before the device closes
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Play(VoiceId id, std::shared_ptr<const AudioClip> clip,
                           VoiceSettings settings, bool afterTimeStep) {
  clock_.Play(id, clip, settings, afterTimeStep);
  if (!open_ || clip == nullptr) return;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (chunk == nullptr) return;
  const int channel = Mix_PlayChannel(-1, chunk, settings.loop ? -1 : 0);
  if (channel < 0) return;  // every channel busy: the voice still keeps its time
  // SDL may hand out a channel whose earlier sound it finished before game time did.
  std::erase_if(channels_,
                [channel](const auto& entry) { return entry.second.channel == channel; });
  const Channel c{channel, settings.volume};
  channels_[id] = c;
  ApplyVolume(c);
}

void SdlAudioBackend::Stop(VoiceId id) {
  clock_.Stop(id);
  Halt(id);
}

void SdlAudioBackend::SetPaused(VoiceId id, bool paused) {
  clock_.SetPaused(id, paused);
  const auto it = channels_.find(id);
  if (it == channels_.end()) return;
  if (paused) {
    Mix_Pause(it->second.channel);
  } else {
    Mix_Resume(it->second.channel);
  }
}

void SdlAudioBackend::SetSettings(VoiceId id, VoiceSettings settings) {
  clock_.SetSettings(id, settings);
  const auto it = channels_.find(id);
  if (it == channels_.end() || it->second.volume == settings.volume) return;
  it->second.volume = settings.volume;
  ApplyVolume(it->second);
}

void SdlAudioBackend::SetMasterVolume(float volume) {
  if (masterVolume_ == volume) return;
  masterVolume_ = volume;
  for (const auto& [id, c] : channels_)
    ApplyVolume(c);
}

void SdlAudioBackend::Advance(float gameSeconds) {
  clock_.Advance(gameSeconds);
  for (auto it = channels_.begin(); it != channels_.end();) {
    if (clock_.IsPlaying(it->first)) {
      ++it;
      continue;
    }
    Mix_HaltChannel(it->second.channel);
    it = channels_.erase(it);
  }
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) {
    if (it->second.clip.lock() == clip) return it->second.chunk.get();
    chunks_.erase(it);
  }
  CachedChunk entry;
  entry.clip = clip;
  switch (clip->source()) {
    case AudioClipSource::kSilent:
      break;
    case AudioClipSource::kWav:
    case AudioClipSource::kOggVorbis:
      entry.chunk.reset(Mix_LoadWAV(clip->path().string().c_str()));
      if (entry.chunk == nullptr) {
        Log::Warning(fmt::format("Audio clip \"{}\" cannot be played: {}", clip->path().string(),
                                 Mix_GetError()));
      }
      break;
    case AudioClipSource::kGenerated:
      ConvertGenerated(*clip, entry);
      break;
  }
  Mix_Chunk* chunk = entry.chunk.get();
  chunks_[clip.get()] = std::move(entry);
  return chunk;
}

void SdlAudioBackend::ConvertGenerated(const AudioClip& clip, CachedChunk& entry) const {
  const std::vector<float>& data = clip.data();
  if (data.empty()) return;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip.channels()), clip.frequency(),
                        deviceFormat_, static_cast<Uint8>(deviceChannels_), deviceFrequency_) < 0) {
    Log::Warning(
        fmt::format("Audio clip \"{}\" cannot be converted: {}", clip.name, SDL_GetError()));
    return;
  }
  const std::size_t bytes = data.size() * sizeof(float);
  // SDL converts in place and needs len × len_mult bytes of room.
  entry.samples.resize(bytes * static_cast<std::size_t>(cvt.len_mult));
  std::memcpy(entry.samples.data(), data.data(), bytes);
  cvt.buf = entry.samples.data();
  cvt.len = static_cast<int>(bytes);
  if (SDL_ConvertAudio(&cvt) != 0) {
    Log::Warning(
        fmt::format("Audio clip \"{}\" cannot be converted: {}", clip.name, SDL_GetError()));
    entry.samples.clear();
    return;
  }
  entry.samples.resize(static_cast<std::size_t>(cvt.len_cvt));
  // The chunk plays the vector's bytes without owning them.
  entry.chunk.reset(
      Mix_QuickLoad_RAW(entry.samples.data(), static_cast<Uint32>(entry.samples.size())));
}

void SdlAudioBackend::ApplyVolume(const Channel& c) const {
  const float v = Clamp01(c.volume) * Clamp01(masterVolume_);
  Mix_Volume(c.channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::Halt(VoiceId id) {
  const auto it = channels_.find(id);
  if (it == channels_.end()) return;
  Mix_HaltChannel(it->second.channel);
  channels_.erase(it);
}

}  // namespace engine
