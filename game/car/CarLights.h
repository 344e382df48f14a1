#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Light;
class Material;
class Renderer;
}  // namespace engine

namespace game {

class CarLight;
class CarLight_Flare;

// Switches a car's lights with the night lights of engine::LightEnvironment: the headlights'
// spot lights shine ahead, the head and tail lamps of the body glow (their slots take the
// glowing materials), the headlights' flares brighten and every tagged CarLight is `active`.
// Player, police and traffic cars all carry one, so the street lights up together at dusk.
class CarLights : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Light>> headlights;  // spot lights, off by day
  std::vector<engine::Ref<CarLight>> tags;             // the model's tagged lights
  engine::Ref<engine::Renderer> body;                  // the renderer with the lamp slots
  std::size_t headSlot = 2;                            // its head lamp material slot
  std::size_t tailSlot = 3;                            // and tail lamp slot
  std::shared_ptr<engine::Material> headGlow;          // the head lamps lit
  std::shared_ptr<engine::Material> tailGlow;          // the tail lamps lit
  float flareBoost = 2.5F;  // a headlight's flare at night, times its day brightness

  bool on() const { return on_; }
  // Lights on or off now (no change when already so).
  void SetOn(bool lit);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void SwapSlot(std::size_t slot, const std::shared_ptr<engine::Material>& glow, bool lit,
                std::shared_ptr<engine::Material>& kept);
  bool on_ = false;
  std::shared_ptr<engine::Material> dayHead_;
  std::shared_ptr<engine::Material> dayTail_;
};

}  // namespace game
