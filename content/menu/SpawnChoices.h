#pragma once

#include <string>
#include <vector>

namespace content {

struct CityLayout;

// A place the player may start a drive from: a name to show and the index of the city's spawn
// point the gameplay scene puts the car on.
struct SpawnChoice {
  std::string name;
  int index = 0;
};

// The named starting places of `city`: the centre, next to the car shop, next to the garage
// and the city's north and south edges; places that fall on the same spawn point are offered
// once. Empty when the city has no spawn points.
std::vector<SpawnChoice> SpawnChoices(const CityLayout& city);

}  // namespace content
