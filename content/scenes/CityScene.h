#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/Vector3.h"

namespace engine {
class Scene;
}
namespace kit {
class CarController;
}
namespace game {
class CopAiControl;
class PursuitAIControl;
class TargetManager;
}  // namespace game

namespace content {

class CarFactory;
struct CityLayout;

// The city's chase without presentation: the city, a target manager, the player's car at the
// first spawn point (with the body sensor the police's breadcrumb ray looks for) and
// `policeCount` police cars on lanes around it, each driven by a pursuit driver.
struct CityChase {
  game::TargetManager* manager = nullptr;
  kit::CarController* player = nullptr;
  std::vector<game::PursuitAIControl*> police;
};
CityChase BuildCityChase(const CityLayout& city, int policeCount, bool playerControlled);

// `count` police cars in livery, each with a pursuit driver, on lanes 40 to 600 m from `around`
// (nearest first, 25 m apart), facing along their lanes. `hidden` keeps them out of sight of
// `around`: 150 m off at least and on none of its road lines.
std::vector<game::PursuitAIControl*> BuildPolice(const CityLayout& city, const CarFactory& factory,
                                                 engine::Vector3 around, int count,
                                                 bool hidden = false);

// `count` police cars driven by the simpler interceptor driver, which leads its target and can
// lose it, on the spots after the first `after` of BuildPolice round `around`. Their target body
// is set by whoever knows the player's car.
std::vector<game::CopAiControl*> BuildInterceptors(const CityLayout& city,
                                                   const CarFactory& factory,
                                                   engine::Vector3 around, int after, int count,
                                                   bool hidden = false);

// The seed of the game's city.
inline constexpr std::uint64_t kCitySeed = 20260615;

// Drive the generated city with six police cars after you: chase camera, minimap with the
// police markers.
void BuildCityScene(engine::Scene& scene);
// The chase on its own: the player's car on a lane autopilot, six police cars already after it,
// the camera behind the first police car.
void BuildCityDemoScene(engine::Scene& scene);
// The same city seen from high above its middle (for the docs and level checks).
void BuildCityOverviewScene(engine::Scene& scene);

}  // namespace content
