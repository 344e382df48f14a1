/*
 * Picks one texture at start and publishes it as a global shader property.
 */
#include "game/gameplay/AmbientLighting.h"

#include "engine/core/Log.h"
#include "engine/core/ShaderGlobals.h"
#include "engine/render/ReflectionProbe.h"
#include "engine/render/Texture.h"

namespace game {

void AmbientLighting::Start() {
  std::shared_ptr<engine::Texture> texture = reflection;
  if (fromProbe) {
    const engine::ReflectionProbe* source = probe.Get();
    // With fromProbe set, a missing probe gives no texture at all; the assigned reflection is not
    // used instead.
    texture = source != nullptr ? source->texture : nullptr;
  }
  if (!texture) {
    engine::Log::Warning("No reflection texture to publish; shaders keep the previous one");
    return;
  }
  engine::ShaderGlobals::SetGlobalTexture(kReflectionProperty, texture->name);
}

}  // namespace game
