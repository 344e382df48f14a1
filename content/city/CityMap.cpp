/*
 * Turns a city layout into a top-down picture by painting axis-aligned rectangles over one
 * another, so later ones cover earlier ones. Render allocates the pixels, fixes the scale in
 * metres per pixel and paints from the ground up, ending each block with its buildings. Painter
 * converts world metres to pixels and clips to the picture, so shapes may reach past its edge.
 */
#include "content/city/CityMap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/city/CityLayout.h"

namespace content {

namespace {

// Writes through a reference to the map, whose size, half extent and pixels must be set before the
// first Fill.
struct Painter {
  CityMap& map;
  float metresPerPixel;

  void Fill(float x0, float z0, float x1, float z1, engine::Color c) {
    const auto column = [&](float x) {
      return static_cast<int>(std::floor((x + map.halfExtent) / metresPerPixel));
    };
    const auto row = [&](float z) {
      return static_cast<int>(std::floor((map.halfExtent - z) / metresPerPixel));
    };
    // Row 0 is north, so the larger z gives the first row: with a half extent of 100 m and 1 m
    // pixels, z from 90 to 95 gives rows 5 to 10. Both ends are painted, so a sliver inside the
    // map still gets a pixel.
    const int cx0 = std::max(0, column(x0));
    const int cx1 = std::min(map.width - 1, column(x1));
    const int ry0 = std::max(0, row(z1));
    const int ry1 = std::min(map.height - 1, row(z0));
    const auto byte = [](float v) {
      return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
    };
    for (int y = ry0; y <= ry1; ++y) {
      for (int x = cx0; x <= cx1; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width) +
                               static_cast<std::size_t>(x)) *
                              4;
        map.rgba[i] = byte(c.r);
        map.rgba[i + 1] = byte(c.g);
        map.rgba[i + 2] = byte(c.b);
        map.rgba[i + 3] = 255;
      }
    }
  }
  void Box(const CityBox& b, float scale = 1.0F) {
    Fill(b.center.x - 0.5F * b.size.x, b.center.z - 0.5F * b.size.z, b.center.x + 0.5F * b.size.x,
         b.center.z + 0.5F * b.size.z,
         engine::Color{b.color.r * scale, b.color.g * scale, b.color.b * scale, 1.0F});
  }
};

}  // namespace

CityMap CityMap::Render(const CityLayout& city, int size, float halfExtent) {
  // The negated comparison refuses NaN as well; at 8192 pixels a side the picture takes 256 MiB.
  if (size <= 0 || size > 8192 || !(halfExtent > 0.0F)) {
    throw std::invalid_argument("City map size must be 1…8192 pixels over a positive extent");
  }
  CityMap map;
  map.width = size;
  map.height = size;
  map.halfExtent = halfExtent;
  map.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  Painter paint{map, 2.0F * halfExtent / static_cast<float>(size)};
  // Outside the city: open land; the roads: asphalt.
  paint.Fill(-halfExtent, -halfExtent, halfExtent, halfExtent, {0.36F, 0.44F, 0.30F, 1.0F});
  paint.Fill(-city.halfExtent, -city.halfExtent, city.halfExtent, city.halfExtent,
             {0.25F, 0.26F, 0.28F, 1.0F});
  for (const CityBlock& block : city.blocks) {
    const float h = 0.5F * block.size;
    paint.Fill(block.center.x - h, block.center.z - h, block.center.x + h, block.center.z + h,
               {0.66F, 0.66F, 0.64F, 1.0F});
    for (const CityBox& d : block.decor) {
      if (d.size.y <= 0.05F) paint.Box(d);  // ground paint: lots and lawns
    }
    // Buildings a shade darker than their walls, so they read as roofs.
    for (const CityBox& b : block.buildings)
      paint.Box(b, 0.8F);
  }
  return map;
}

}  // namespace content
