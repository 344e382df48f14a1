#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "kit/EngineConfig.h"
#include "kit/GearboxConfig.h"
#include "kit/SteerConfig.h"

namespace kit {

// The configurations a standard car is built with; empty ones get the kit defaults, which
// match the Kit/Standard* assets.
struct StandardCarConfigs {
  std::shared_ptr<EngineConfig> engine;
  std::shared_ptr<GearboxConfig> gearbox;
  std::shared_ptr<SteerConfig> steer;
};

// Reads "Kit/StandardEngine", "Kit/StandardGearbox" and "Kit/StandardSteer"; an asset that is
// missing or does not fit leaves that entry empty (the load logs why).
StandardCarConfigs LoadStandardCarConfigs();

// Builds the kit's reference car from code: a 1200 kg box body (collider 1.8 × 0.6 × 4.2 m)
// with a low centre of mass, rear-wheel drive, and four 0.35 m wheels at ±0.8 m across and
// ±1.3 m along, in the order front-left, front-right, rear-left, rear-right. The root carries
// the Rigidbody, CarController and DamageController; its origin is at ground level when the car
// stands on its wheels.
engine::GameObject& BuildStandardCar(engine::Transform* parent = nullptr,
                                     const StandardCarConfigs& configs = {});

// The same car as a prefab, for Instantiate.
engine::Prefab StandardCarPrefab(const StandardCarConfigs& configs = {});

}  // namespace kit
