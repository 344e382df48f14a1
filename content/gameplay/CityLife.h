#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
namespace kit {
class PlayerInitializer;
}
namespace game {
class AnimatedCoinsUI;
class GPS;
class PursuitDriver;
class TrafficSystem;
class WantedLevel;
}  // namespace game

namespace content {

class CarFactory;
struct CityLayout;

// What the drive's traffic and the end of its chases hang on.
struct CityLifeParts {
  const CityLayout* city = nullptr;
  std::shared_ptr<const CarFactory> factory;
  game::GPS* gps = nullptr;                            // over the city's waypoints, in their order
  std::vector<game::PursuitDriver*> police;            // every police driver
  std::vector<engine::Ref<engine::Transform>> spawns;  // where an arrested car is put down
  engine::Transform* hud = nullptr;                    // the drive's interface, for the panels
  game::AnimatedCoinsUI* coins = nullptr;              // pays the escape bonus
  std::vector<engine::Ref<kit::PlayerInitializer>> retell;  // told of the car after an arrest
};

struct CityLife {
  game::TrafficSystem* traffic = nullptr;
  game::WantedLevel* wanted = nullptr;
};

// The civilian traffic round the player and the wanted level with its stars, its arrest meter
// and its "Preso!" / "Escapou!" panel.
CityLife BuildCityLife(const CityLifeParts& parts);

}  // namespace content
