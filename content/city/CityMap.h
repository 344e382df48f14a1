#pragma once

#include <cstdint>
#include <vector>

namespace content {

struct CityLayout;

// The city seen from above, for the minimap and the full map: RGBA8 pixels, row 0 at the
// northern edge (+z), column 0 at the western edge (−x), covering −halfExtent … +halfExtent
// on both axes (set the minimap's scale to the same half extent).
struct CityMap {
  int width = 0;
  int height = 0;
  float halfExtent = 0.0F;         // m
  std::vector<std::uint8_t> rgba;  // width × height × 4

  // Paints the layout into a square picture of `size` pixels covering ±halfExtent metres.
  static CityMap Render(const CityLayout& city, int size, float halfExtent);
};

}  // namespace content
