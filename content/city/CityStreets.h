#pragma once

#include <string>
#include <vector>

#include "content/city/CityLayout.h"
#include "engine/core/math/Vector3.h"

namespace content {

// The city's street names: every road line has one, the "Rua" lines running north and south
// (constant x, west to east), the "Avenida" lines east and west (constant z, south to north).
// A point is named by the road it is on, a corner by both.
class CityStreets {
 public:
  explicit CityStreets(const CityLayout& city);

  // The name of the road line nearest (x, z); "Rua … com Avenida …" where both are within half
  // a road's width. Road lines beyond the named ones are numbered.
  std::string NameAt(engine::Vector3 position) const;
  // The name of road line `index` of each direction.
  static std::string RuaName(std::size_t index);
  static std::string AvenidaName(std::size_t index);

 private:
  std::vector<float> roads_;  // centre coordinates, same on x and z
  float halfRoad_ = 0.0F;     // m, centre to kerb
};

}  // namespace content
