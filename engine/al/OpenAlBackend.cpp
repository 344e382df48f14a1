/*
 * Makes the game's voices audible through OpenAL while a game-time clock decides how long each one
 * lasts. Every voice call goes to the clock first and then, if the voice has a source, to OpenAL;
 * a voice without a source is silent but still timed. Sources are pooled and buffers cached per
 * clip, so Play mostly reuses both. Advance moves the clock, takes back the sources of ended
 * voices and, for WAV output, mixes exactly the time that passed. OpenAL calls act on the current
 * context, so methods make their own current first.
 */
#include "engine/al/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/math/MathUtil.h"

namespace engine {
namespace {

// More voices than this keep their time silently: a chase of 21 cars sounds about 70.
constexpr int kMaxSources = 256;
// Bounds the mix buffer however long a step is: 5000 frames are mixed as 4096 and then 904.
constexpr int kRenderChunkFrames = 4096;
// OpenAL needs a pitch above 0; 0 holds the source instead (see Apply).
constexpr float kMinPitch = 0.01F;
constexpr float kMaxPitch = 8.0F;

ALCdevice* Device(void* d) {
  return static_cast<ALCdevice*>(d);
}
ALCcontext* Context(void* c) {
  return static_cast<ALCcontext*>(c);
}

// Our world is left-handed (x right, y up, z ahead), OpenAL's right-handed: z flips.
void SetVector(ALuint source, ALenum what, Vector3 v) {
  alSource3f(source, what, v.x, v.y, -v.z);
}

std::int16_t ToPcm(float v) {
  // Clamped before scaling, so a sample beyond full level flattens instead of wrapping round to
  // the opposite sign: 1.5 gives 32767, 0.5 gives 16384.
  return static_cast<std::int16_t>(std::lround(Clamp(v, -1.0F, 1.0F) * 32767.0F));
}

}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice() {
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    Log::Warning("Audio is off: no OpenAL output device");
    // Still a usable backend: with no context, the calls reach only the clock.
    return backend;
  }
  // Stored before the context is tried, so the destructor closes the device even when that fails.
  backend->device_ = device;
  std::string error;
  // Pairs of key and value ended by a 0. The source count is a request to OpenAL; TakeSource copes
  // with getting fewer.
  const ALCint attributes[] = {ALC_MONO_SOURCES, kMaxSources, 0};
  if (!backend->OpenContext(device, attributes, error)) {
    Log::Warning("Audio is off: " + error);
  }
  return backend;
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenWavOutput(const std::filesystem::path& path,
                                                            std::string& error) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
    error = "OpenAL has no loopback device (ALC_SOFT_loopback)";
    return nullptr;
  }
  // Extension functions are looked up at run time, since the installed OpenAL library may not have
  // them.
  auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (openLoopback == nullptr || render == nullptr) {
    error = "OpenAL's loopback functions are missing";
    return nullptr;
  }
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
  // From here on an early return destroys the backend, whose destructor closes whatever has been
  // opened so far.
  if (!backend->wav_.Open(path, kOutputChannels, kOutputFrequency, error)) {
    error = fmt::format("cannot write {}: {}", path.string(), error);
    return nullptr;
  }
  ALCdevice* device = openLoopback(nullptr);
  if (device == nullptr) {
    error = "OpenAL's loopback device does not open";
    return nullptr;
  }
  backend->device_ = device;
  backend->loopback_ = true;
  backend->renderSamples_ = reinterpret_cast<void*>(render);
  // Plain stereo panning, no head model (the file is the same on every machine); the limiter
  // keeps a busy chase from clipping.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_SHORT_SOFT,
                               ALC_FREQUENCY,
                               kOutputFrequency,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,
                               ALC_TRUE,
                               ALC_MONO_SOURCES,
                               kMaxSources,
                               0};
  if (!backend->OpenContext(device, attributes, error)) return nullptr;
  return backend;
}

// Creates the context and sets what holds for all its sources. The context must be current before
// the distance model, speed of sound and Doppler factor are set, as these belong to it. On failure
// context_ stays null, which is what isOpen reports.
bool OpenAlBackend::OpenContext(void* device, const int* attributes, std::string& error) {
  ALCcontext* context = alcCreateContext(Device(device), attributes);
  if (context == nullptr) {
    error = fmt::format("OpenAL context failed (error {})", alcGetError(Device(device)));
    return false;
  }
  context_ = context;
  MakeCurrent();
  // With the rolloff factor of 1 that Apply sets, gain is minDistance / distance: 5 m against 20 m
  // gives 0.25. Nearer than the minimum it stays at 1, and beyond the maximum it falls no further.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alSpeedOfSound(343.3F);  // m/s: world units are metres
  alDopplerFactor(1.0F);
  // The default linear resampler mirrors a 22 kHz clip's top octave into the output; the
  // shortest sinc one keeps it clean at little cost.
  if (alIsExtensionPresent("AL_SOFT_source_resampler") == AL_TRUE) {
    auto name = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
    const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    // Takes the first resampler with "Sinc" in its name; if there is none, resampler_ stays -1 and
    // Play leaves the sources on the default.
    for (ALint i = 0; name != nullptr && i < count; ++i) {
      if (std::string_view(name(AL_RESAMPLER_NAME_SOFT, i)).find("Sinc") !=
          std::string_view::npos) {
        resampler_ = i;
        break;
      }
    }
  }
  return true;
}

// The order matters: OpenAL refuses to delete a buffer that a source still uses, so sources are
// detached and deleted first, then the buffers, then the context, and the device last.
OpenAlBackend::~OpenAlBackend() {
  if (context_ != nullptr) {
    MakeCurrent();
    for (auto& [id, voice] : voices_) {
      alSourceStop(voice.source);
      alSourcei(voice.source, AL_BUFFER, 0);
      freeSources_.push_back(voice.source);
    }
    voices_.clear();
    if (!freeSources_.empty()) {
      alDeleteSources(static_cast<ALsizei>(freeSources_.size()), freeSources_.data());
    }
    for (auto& [clip, entry] : buffers_) {
      if (entry.buffer != 0) alDeleteBuffers(1, &entry.buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Context(context_));
  }
  if (device_ != nullptr) alcCloseDevice(Device(device_));
  wav_.Close();
}

bool OpenAlBackend::FinishOutput() {
  return wav_.Close();
}

void OpenAlBackend::MakeCurrent() const {
  // Tests may hold several backends; each call works on its own context.
  if (alcGetCurrentContext() != Context(context_)) alcMakeContextCurrent(Context(context_));
}

// Starts the voice on the clock whatever OpenAL can do, then gives up any source the same id still
// holds, so a replayed id never sounds twice and its old source can be reused at once. A missing
// context, clip, buffer or source just leaves the voice silent.
void OpenAlBackend::Play(VoiceId id, std::shared_ptr<const AudioClip> clip, VoiceSettings settings,
                         bool afterTimeStep) {
  clock_.Play(id, clip, settings, afterTimeStep);
  Halt(id);
  if (!isOpen() || clip == nullptr) return;
  MakeCurrent();
  const ALuint buffer = BufferFor(clip);
  if (buffer == 0) return;
  const ALuint source = TakeSource();
  if (source == 0) return;  // every source busy: the voice still keeps its time
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  if (resampler_ >= 0) alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, resampler_);
  Voice voice{std::move(clip), settings, settings, source};
  // A pooled source still carries its last voice's settings, so a start sends them all, even
  // though applied is filled in already.
  Apply(voice, true);
  voices_[id] = std::move(voice);
}

void OpenAlBackend::Stop(VoiceId id) {
  clock_.Stop(id);
  Halt(id);
}

// A voice without a source is paused on the clock alone.
void OpenAlBackend::SetPaused(VoiceId id, bool paused) {
  clock_.SetPaused(id, paused);
  const auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.paused = paused;
  Apply(it->second, false);
}

void OpenAlBackend::SetSettings(VoiceId id, VoiceSettings settings) {
  clock_.SetSettings(id, settings);
  const auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.settings = settings;
  Apply(it->second, false);
}

void OpenAlBackend::SetMasterVolume(float volume) {
  if (!isOpen()) return;
  MakeCurrent();
  alListenerf(AL_GAIN, Clamp01(volume));
}

void OpenAlBackend::SetListener(const ListenerPose& pose) {
  if (!isOpen()) return;
  MakeCurrent();
  alListener3f(AL_POSITION, pose.position.x, pose.position.y, -pose.position.z);
  alListener3f(AL_VELOCITY, pose.velocity.x, pose.velocity.y, -pose.velocity.z);
  // OpenAL wants the forward vector first and then up, both with z flipped like the positions.
  const ALfloat orientation[] = {pose.forward.x, pose.forward.y, -pose.forward.z,
                                 pose.up.x,      pose.up.y,      -pose.up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlBackend::Advance(float gameSeconds) {
  clock_.Advance(gameSeconds);
  if (!isOpen()) return;
  MakeCurrent();
  // The clock, not OpenAL's source state, ends a voice. Its source goes back to the pool without
  // its buffer, and erasing the voice drops its hold on the clip.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!clock_.IsPlaying(it->first)) {
      alSourceStop(it->second.source);
      alSourcei(it->second.source, AL_BUFFER, 0);
      freeSources_.push_back(it->second.source);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  if (!loopback_) return;
  // Game time, not the wall clock, decides how much is mixed: the frames so far at 44.1 kHz.
  const auto before = static_cast<std::int64_t>(std::llround(mixedSeconds_ * kOutputFrequency));
  mixedSeconds_ += std::max(0.0F, gameSeconds);
  const auto after = static_cast<std::int64_t>(std::llround(mixedSeconds_ * kOutputFrequency));
  Render(after - before);
}

void OpenAlBackend::Render(std::int64_t frames) {
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_);
  while (frames > 0) {
    const auto n = static_cast<int>(std::min<std::int64_t>(frames, kRenderChunkFrames));
    // Sized to this chunk, because the whole buffer is written and the last chunk is usually
    // shorter.
    mixBuffer_.resize(static_cast<std::size_t>(n) * kOutputChannels);
    render(Device(device_), mixBuffer_.data(), n);
    wav_.Write(mixBuffer_);
    frames -= n;
  }
}

// Returns the OpenAL buffer for a clip, decoding it on first use, or 0 if it cannot sound. The
// cache is keyed by address, so a hit also needs the weak pointer to lead to this very clip; a new
// clip at a reused address is decoded afresh.
unsigned OpenAlBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = buffers_.find(clip.get()); it != buffers_.end()) {
    if (it->second.clip.lock() == clip) return it->second.buffer;
  }
  // A miss is rare (first play of a clip): drop the buffers of freed clips (no voice holds them).
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    // Each sounding voice owns its clip, so an expired clip has no source attached and its buffer
    // can be deleted.
    if (it->second.clip.expired()) {
      if (it->second.buffer != 0) alDeleteBuffers(1, &it->second.buffer);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
  CachedBuffer entry{clip, 0};
  const DecodedAudio audio = DecodeClip(*clip);
  if (!audio.samples.empty() && audio.channels > 0) {
    // Mono stays mono (OpenAL places only mono sounds); more channels fold into stereo.
    const int out = audio.channels == 1 ? 1 : 2;
    const std::size_t frames = audio.samples.size() / static_cast<std::size_t>(audio.channels);
    std::vector<std::int16_t> pcm(frames * static_cast<std::size_t>(out));
    for (std::size_t f = 0; f < frames; ++f) {
      const float* in = audio.samples.data() + f * static_cast<std::size_t>(audio.channels);
      if (out == 1) {
        pcm[f] = ToPcm(in[0]);
      } else {
        float left = 0.0F;
        float right = 0.0F;
        for (int c = 0; c < audio.channels; ++c)
          (c % 2 == 0 ? left : right) += in[c];
        // Even channels go left and odd ones right, scaled to keep the level: with four channels
        // each side is half the sum of its two, and plain stereo has a share of 1 and passes
        // unchanged.
        const float share = 2.0F / static_cast<float>(audio.channels);
        pcm[2 * f] = ToPcm(left * share);
        pcm[2 * f + 1] = ToPcm(right * share);
      }
    }
    alGenBuffers(1, &entry.buffer);
    alBufferData(entry.buffer, out == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), audio.frequency);
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning(fmt::format("Audio clip \"{}\" cannot be played by OpenAL", clip->name));
      alDeleteBuffers(1, &entry.buffer);
      entry.buffer = 0;
    }
  }
  const unsigned buffer = entry.buffer;
  // A result of 0 is stored as well, so a clip that is empty or was refused is not decoded again
  // at every Play.
  buffers_[clip.get()] = entry;
  return buffer;
}

// Reuses an idle source before making a new one. Sources are deleted only in the destructor, so
// sourceCount_ never falls. 0 means none is to be had; a failed attempt is not counted, so a later
// call tries again.
unsigned OpenAlBackend::TakeSource() {
  if (!freeSources_.empty()) {
    const unsigned source = freeSources_.back();
    freeSources_.pop_back();
    return source;
  }
  if (sourceCount_ >= kMaxSources) return 0;
  ALuint source = 0;
  // Clears any error left by an earlier call, which would otherwise be taken for a failure of
  // alGenSources.
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;
  ++sourceCount_;
  return source;
}

// Brings a source in line with its voice: first the changed settings, then whether it should be
// playing. With start set, everything is sent and the source's previous state is not consulted.
void OpenAlBackend::Apply(Voice& voice, bool start) {
  MakeCurrent();
  const ALuint s = voice.source;
  const VoiceSettings& v = voice.settings;
  // Only what changed goes to OpenAL: most voices change one or two fields a frame, and each
  // call takes OpenAL's context lock.
  VoiceSettings& was = voice.applied;
  const bool all = start;
  if (all || v.volume != was.volume) alSourcef(s, AL_GAIN, Clamp01(v.volume));
  if (all || v.pitch != was.pitch) alSourcef(s, AL_PITCH, Clamp(v.pitch, kMinPitch, kMaxPitch));
  if (all || v.loop != was.loop) alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
  if (v.spatial) {
    // The flat branch below overwrites position, velocity and rolloff, so a voice turning spatial
    // needs all its spatial values sent again, even those that compare equal.
    if (all || !was.spatial) {
      alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcef(s, AL_ROLLOFF_FACTOR, 1.0F);
    }
    if (all || !was.spatial || v.position != was.position) SetVector(s, AL_POSITION, v.position);
    // OpenAL has one Doppler factor for everything; a source's level scales its velocity.
    if (all || !was.spatial || v.velocity != was.velocity || v.dopplerLevel != was.dopplerLevel) {
      SetVector(s, AL_VELOCITY, v.velocity * Clamp01(v.dopplerLevel));
    }
    if (all || !was.spatial || v.minDistance != was.minDistance) {
      alSourcef(s, AL_REFERENCE_DISTANCE, v.minDistance);
    }
    if (all || !was.spatial || v.maxDistance != was.maxDistance) {
      alSourcef(s, AL_MAX_DISTANCE, v.maxDistance);
    }
  } else if (all || was.spatial) {
    // Fixed at the listener's own position with no rolloff, so distance and movement do not change
    // the sound.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0F, 0.0F, 0.0F);
    alSource3f(s, AL_VELOCITY, 0.0F, 0.0F, 0.0F);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0F);
  }
  was = v;
  // Pitch 0 went to OpenAL as 0.01, which would still creep forward; holding the source is what
  // makes it stand still.
  const bool hold = voice.paused || v.pitch <= 0.0F;
  if (start) {
    if (!hold) alSourcePlay(s);
    return;
  }
  ALint state = AL_INITIAL;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  if (hold) {
    if (state == AL_PLAYING) alSourcePause(s);
    return;
  }
  // Resumed, started while held (paused or at pitch 0), or a loop switched on after OpenAL
  // ran out.
  if (state == AL_PAUSED || state == AL_INITIAL || (state == AL_STOPPED && v.loop)) {
    alSourcePlay(s);
  }
}

// Releases only the OpenAL side; the clock is left to the caller. Detaching the buffer lets
// BufferFor delete it once its clip is gone. An id without a source is ignored.
void OpenAlBackend::Halt(VoiceId id) {
  const auto it = voices_.find(id);
  if (it == voices_.end()) return;
  MakeCurrent();
  alSourceStop(it->second.source);
  alSourcei(it->second.source, AL_BUFFER, 0);
  freeSources_.push_back(it->second.source);
  voices_.erase(it);
}

}  // namespace engine
