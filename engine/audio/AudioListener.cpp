/*
 * Adds a listener to the audio module while it is enabled; volume refers to the module's own
 * value.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"

namespace engine {

float& AudioListener::volume() {
  return Engine::Current().Module<AudioModule>().listenerVolume();
}

void AudioListener::OnEnable() {
  Engine::Current().Module<AudioModule>().AddListener(*this);
}

// Does nothing when there is no audio module.
void AudioListener::OnDisable() {
  if (AudioModule* audio = Engine::Current().FindModule<AudioModule>())
    audio->RemoveListener(*this);
}

}  // namespace engine
