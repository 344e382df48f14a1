/*
 * Keeps a list of sources that have started sounds and drives the backend once per frame. Sources
 * register themselves on playing, and registering twice has no effect.
 */
#include "engine/audio/AudioModule.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Time.h"
#include "engine/core/math/MathUtil.h"

namespace engine {

AudioModule::AudioModule() : backend_(std::make_unique<NullAudioBackend>()) {}

AudioModule::~AudioModule() = default;

void AudioModule::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (backend == nullptr) backend = std::make_unique<NullAudioBackend>();
  // Sources drop their voice ids first, since the new backend knows none of them.
  for (AudioSource* s : sources_)
    s->ForgetVoices();
  backend_ = std::move(backend);
}

void AudioModule::Register(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
    sources_.push_back(&source);
  }
}

void AudioModule::Unregister(const AudioSource& source) {
  std::erase(sources_, &source);
}

void AudioModule::OnLateUpdate() {
  backend_->SetMasterVolume(Clamp01(listenerVolume_));
  // Settings go in before Advance, so a pitch changed this frame already scales this frame's step.
  for (AudioSource* s : sources_)
    s->SyncVoices(*backend_);
  backend_->Advance(Time::deltaTime());
}

void AudioModule::OnObjectDestroyed(Object& object) {
  if (auto* source = dynamic_cast<AudioSource*>(&object)) Unregister(*source);
}

}  // namespace engine
