#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/maptest/MapPictures.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class GameObject;
}
namespace game {
class AnimatedCoinsUI;
class GPS;
class GameStoreScriptable;
}  // namespace game

namespace content {

struct CityLayout;

// An event's pin for the full map.
struct EventPin {
  std::string name;
  std::string title;
  engine::Vector3 position;
  engine::Color colour;
  PinSymbol symbol;
};

struct CityEventsParts {
  const CityLayout* city = nullptr;
  game::GPS* gps = nullptr;
  std::shared_ptr<const game::GameStoreScriptable> store;  // the driven car's capacity
  game::AnimatedCoinsUI* coins = nullptr;                  // pays the medals
  std::vector<engine::GameObject*> police;                 // benched by a race without police
};

// The drive's events: "Zona de drift", "Corrida" and "Entrega" at their sites, their markers
// in the world, their blips, the coordinator and its HUD and result panel (a canvas of its
// own). Returns the pins for the full map.
std::vector<EventPin> BuildCityEvents(const CityEventsParts& parts);

}  // namespace content
