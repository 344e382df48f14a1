/*
 * Follows the scene's night flag: LateUpdate reads it each frame and hands it to SetOn, which does
 * its work only when the state changes. SetOn then switches lights, tags, flares and the two lamp
 * materials together, with SwapSlot holding the day materials until they are put back.
 */
#include "game/car/CarLights.h"

#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/LightEnvironment.h"
#include "engine/render/Renderer.h"
#include "game/car/CarLight.h"
#include "game/car/CarLight_Flare.h"

namespace game {

void CarLights::Start() {
  // Lights start off whatever their authoring says; the first frame switches them to the hour.
  for (const engine::Ref<engine::Light>& light : headlights) {
    // SetOn cannot do this by day: `on_` is already false, so SetOn(false) returns before it
    // reaches the lights.
    if (engine::Light* l = light.Get()) l->SetEnabled(false);
  }
  LateUpdate();
}

void CarLights::LateUpdate() {
  const engine::LightEnvironment* environment = engine::LightEnvironment::Find();
  // A scene without a light environment counts as day.
  SetOn(environment != nullptr && environment->nightLights);
}

void CarLights::SwapSlot(std::size_t slot, const std::shared_ptr<engine::Material>& glow, bool lit,
                         std::shared_ptr<engine::Material>& kept) {
  engine::Renderer* renderer = body.Get();
  if (renderer == nullptr || glow == nullptr) return;
  auto& slots = renderer->sharedMaterials();
  if (slot >= slots.size()) return;
  if (lit) {
    // Keep whatever the slot held (the renderer's own copy, when it made one) for the morning.
    kept = slots[slot];
    slots[slot] = glow;
  } else if (kept != nullptr) {
    // Only a slot that was swapped has a kept material, so one skipped at dusk is left alone here.
    slots[slot] = kept;
    kept.reset();
  }
}

void CarLights::SetOn(bool lit) {
  if (lit == on_) return;
  on_ = lit;
  for (const engine::Ref<engine::Light>& light : headlights) {
    if (engine::Light* l = light.Get()) l->SetEnabled(lit);
  }
  for (const engine::Ref<CarLight>& tag : tags) {
    CarLight* light = tag.Get();
    if (light == nullptr) continue;
    light->active = lit;
    if (auto* flare = dynamic_cast<CarLight_Flare*>(light)) {
      if (engine::LensFlare* f = flare->flare.Get()) {
        // Worked out from `size` and not from the present brightness, so repeated nights do not
        // add up: size 2 gives 5 at night and 2 again by day.
        f->brightness = lit ? flare->size * flareBoost : flare->size;
      }
    }
  }
  SwapSlot(headSlot, headGlow, lit, dayHead_);
  SwapSlot(tailSlot, tailGlow, lit, dayTail_);
}

}  // namespace game
