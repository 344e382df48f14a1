/*
 * Keeps the lists of sources and listeners and drives the backend once per frame. OnLateUpdate
 * works out where the scene is heard from, passes that and the master volume on, lets each
 * registered source update its voices, then advances playback. Both lists hold raw pointers, so
 * OnObjectDestroyed must drop entries before they dangle.
 */
#include "engine/audio/AudioModule.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/render/Camera.h"

namespace engine {

AudioModule::AudioModule() : backend_(std::make_unique<NullAudioBackend>()) {}

AudioModule::~AudioModule() = default;

void AudioModule::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (backend == nullptr) backend = std::make_unique<NullAudioBackend>();
  // Voice ids belong to the old backend, so sources drop theirs before the swap.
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

void AudioModule::AddListener(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) {
    listeners_.push_back(&listener);
  }
}

void AudioModule::RemoveListener(const AudioListener& listener) {
  std::erase(listeners_, &listener);
}

void AudioModule::OnLateUpdate() {
  const float dt = Time::deltaTime();
  const Transform* from = nullptr;
  if (!listeners_.empty()) {
    from = &listeners_.front()->transform();
  } else if (const Camera* camera = Camera::main()) {
    from = &camera->transform();
  }
  if (from != nullptr) {
    const Vector3 position = from->position();
    // Needs the previous position, so it comes before the overwrite below. Moving 0.5 m in 0.02 s
    // gives 25 m/s; the first pose and a zero time step give none.
    pose_.velocity = havePose_ && dt > 0.0F ? (position - pose_.position) * (1.0F / dt) : Vector3{};
    pose_.position = position;
    pose_.forward = from->forward();
    pose_.up = from->up();
    havePose_ = true;
  }
  backend_->SetListener(pose_);
  backend_->SetMasterVolume(Clamp01(listenerVolume_));
  // Syncing first lets this frame's pitch and loop changes count in Advance; voices that run out
  // there are dropped at the next sync.
  for (AudioSource* s : sources_)
    s->SyncVoices(*backend_, dt);
  backend_->Advance(dt);
}

void AudioModule::OnObjectDestroyed(Object& object) {
  if (auto* source = dynamic_cast<AudioSource*>(&object)) Unregister(*source);
  if (auto* listener = dynamic_cast<AudioListener*>(&object)) RemoveListener(*listener);
}

}  // namespace engine
