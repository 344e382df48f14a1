/*
 * Hands out a reference into the current engine's audio module, so assigning to it changes the
 * master volume.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"

namespace engine {

float& AudioListener::volume() {
  return Engine::Current().Module<AudioModule>().listenerVolume();
}

}  // namespace engine
