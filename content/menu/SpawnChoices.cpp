/*
 * Turns a city's spawn points into named starting places. Each name but the first picks the point
 * with the lowest cost, which is a distance or a signed z. An index already offered is dropped, so
 * the order of the offers decides which name a shared point keeps.
 */
#include "content/menu/SpawnChoices.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>

#include "content/city/CityLayout.h"
#include "engine/core/math/Vector3.h"

namespace content {

namespace {

// The spawn point with the lowest cost.
int Best(const CityLayout& city, const std::function<float(const CitySpawn&)>& cost) {
  int best = 0;
  float bestCost = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < city.spawnPoints.size(); ++i) {
    const float c = cost(city.spawnPoints[i]);
    // Strictly less, so on a tie the lower index stays.
    if (c < bestCost) {
      bestCost = c;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Squared and without height, which is enough for ranking distances: offsets of 3 and 4 give 25.
float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

}  // namespace

std::vector<SpawnChoice> SpawnChoices(const CityLayout& city) {
  std::vector<SpawnChoice> choices;
  if (city.spawnPoints.empty()) return choices;
  auto offer = [&choices](const char* name, int index) {
    const bool taken = std::any_of(choices.begin(), choices.end(),
                                   [index](const SpawnChoice& c) { return c.index == index; });
    if (!taken) choices.push_back(SpawnChoice{name, index});
  };
  // The generator puts its first spawn point on the middle road.
  offer("Centro", 0);
  const engine::Vector3 shop = city.carShop.entrance;
  offer("Loja de carros",
        Best(city, [shop](const CitySpawn& s) { return FlatDistance(s.position, shop); }));
  const engine::Vector3 garage = city.garage.entrance;
  offer("Garagem",
        Best(city, [garage](const CitySpawn& s) { return FlatDistance(s.position, garage); }));
  // Negated, so the largest z, the north edge, costs least.
  offer("Zona Norte", Best(city, [](const CitySpawn& s) { return -s.position.z; }));
  offer("Zona Sul", Best(city, [](const CitySpawn& s) { return s.position.z; }));
  return choices;
}

}  // namespace content
