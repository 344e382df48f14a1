/*
 * Puts the shared sky and night-light state back to its defaults and fetches it from the engine;
 * Find first checks that one exists.
 */
#include "engine/render/LightEnvironment.h"

#include "engine/core/Engine.h"

namespace engine {

void LightEnvironment::Reset() {
  sky = Sky{};
  nightLights = false;
}

LightEnvironment& LightEnvironment::Current() {
  return Engine::Current().Module<LightEnvironment>();
}

LightEnvironment* LightEnvironment::Find() {
  return Engine::HasCurrent() ? Engine::Current().FindModule<LightEnvironment>() : nullptr;
}

}  // namespace engine
