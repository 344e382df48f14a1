#include "engine/render/RenderRegistry.h"

#include "engine/core/Engine.h"

namespace engine {

RenderRegistry& RenderRegistry::Current() {
  return Engine::Current().Module<RenderRegistry>();
}

RenderRegistry* RenderRegistry::Find() {
  return Engine::HasCurrent() ? Engine::Current().FindModule<RenderRegistry>() : nullptr;
}

}  // namespace engine
