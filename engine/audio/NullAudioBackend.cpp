/*
 * Ages voices by game time without making sound. Being in the map is what counts as playing, so
 * stopping or running out erases the entry, and later changes or queries for that id do nothing or
 * return defaults.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

void NullAudioBackend::Play(VoiceId id, std::shared_ptr<const AudioClip> clip,
                            VoiceSettings settings, bool afterTimeStep) {
  if (clip == nullptr) return;
  voices_[id] = Voice{std::move(clip), settings, 0.0F, false, afterTimeStep};
}

void NullAudioBackend::Stop(VoiceId id) {
  voices_.erase(id);
}

void NullAudioBackend::SetPaused(VoiceId id, bool paused) {
  if (auto it = voices_.find(id); it != voices_.end()) it->second.paused = paused;
}

void NullAudioBackend::SetSettings(VoiceId id, VoiceSettings settings) {
  if (auto it = voices_.find(id); it != voices_.end()) it->second.settings = settings;
}

void NullAudioBackend::Advance(float gameSeconds) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    // This comes before the pause test, so a voice started and paused in the same frame does not
    // skip another step when it resumes.
    if (v.fresh) {
      v.fresh = false;
      ++it;
      continue;
    }
    if (v.paused) {
      ++it;
      continue;
    }
    const float length = v.clip->length();
    // A negative pitch counts as 0 and holds the voice. At pitch 2, a step of 0.5 seconds adds
    // 1.0.
    v.time += gameSeconds * std::max(0.0F, v.settings.pitch);
    // A looping 2-second clip at 1.9 that moves on by 0.3 wraps to about 0.2, keeping the
    // overshoot; without looping it is erased.
    if (v.time < length) {
      ++it;
    } else if (v.settings.loop) {
      // A looping silent clip keeps "playing" at 0, like a looping sound would.
      v.time = length > 0.0F ? std::fmod(v.time, length) : 0.0F;
      ++it;
    } else {
      it = voices_.erase(it);
    }
  }
}

VoiceSettings NullAudioBackend::settings(VoiceId id) const {
  const auto it = voices_.find(id);
  return it != voices_.end() ? it->second.settings : VoiceSettings{};
}

float NullAudioBackend::Time(VoiceId id) const {
  const auto it = voices_.find(id);
  return it != voices_.end() ? it->second.time : 0.0F;
}

}  // namespace engine
