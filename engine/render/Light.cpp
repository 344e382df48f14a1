/*
 * Lists each light in the render registry on construction and removes it on destruction.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderRegistry.h"

namespace engine {

Light::Light() {
  RenderRegistry::Current().Add(*this);
}

Light::~Light() {
  if (RenderRegistry* registry = RenderRegistry::Find()) registry->Remove(*this);
}

}  // namespace engine
