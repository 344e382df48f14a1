/*
 * Lists each flare in the render registry on construction and removes it on destruction.
 */
#include "engine/render/LensFlare.h"

#include "engine/render/RenderRegistry.h"

namespace engine {

LensFlare::LensFlare() {
  RenderRegistry::Current().Add(*this);
}

LensFlare::~LensFlare() {
  if (RenderRegistry* registry = RenderRegistry::Find()) registry->Remove(*this);
}

}  // namespace engine
