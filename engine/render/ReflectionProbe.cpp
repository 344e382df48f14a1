/*
 * Registers the probe while it lives; destruction uses Find, which tolerates a missing engine or
 * registry.
 */
#include "engine/render/ReflectionProbe.h"

#include "engine/render/RenderRegistry.h"

namespace engine {

ReflectionProbe::ReflectionProbe() {
  RenderRegistry::Current().Add(*this);
}

ReflectionProbe::~ReflectionProbe() {
  if (RenderRegistry* registry = RenderRegistry::Find()) registry->Remove(*this);
}

}  // namespace engine
