/*
 * Paints the map scenes' textures on the CPU into RGBA byte buffers and hands each buffer to a
 * texture. The pin and the arrow are colour functions over a −1 … 1 square, which one shared
 * sampler evaluates several times per pixel; the symbols are built by joining and cutting boxes,
 * discs and triangles. The city map takes a single colour at each pixel's centre instead, and
 * there later layers overwrite earlier ones, so the order of its tests decides what lies on top.
 */
#include "content/maptest/MapPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"

namespace content {

namespace {

using engine::Color;

constexpr int kPinSize = 64;
constexpr int kSubsamples = 4;  // per axis, for smooth edges on the small pictures

// Clamps before scaling, so a channel outside 0 … 1 cannot wrap round in the byte; 0.93 becomes
// 237.
std::uint8_t Byte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0F, 1.0F) * 255.0F));
}

void Put(std::vector<std::uint8_t>& pixels, int size, int x, int y, Color c) {
  // Row by row, four bytes a pixel: in a 64-pixel picture (1, 2) starts at byte (2 · 64 + 1) · 4 =
  // 516. There is no bounds check, so x and y must lie in 0 … size − 1.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) *
      4;
  pixels[i] = Byte(c.r);
  pixels[i + 1] = Byte(c.g);
  pixels[i + 2] = Byte(c.b);
  pixels[i + 3] = Byte(c.a);
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// Draws a small picture from a colour function over (x, y) in −1 … 1 (y up), averaging
// subsamples, with straight (not premultiplied) alpha.
std::shared_ptr<engine::Texture> Picture(const std::string& name,
                                         const std::function<Color(float, float)>& shade) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kPinSize * kPinSize * 4));
  for (int py = 0; py < kPinSize; ++py) {
    for (int px = 0; px < kPinSize; ++px) {
      float r = 0.0F;
      float g = 0.0F;
      float b = 0.0F;
      float a = 0.0F;
      for (int sy = 0; sy < kSubsamples; ++sy) {
        for (int sx = 0; sx < kSubsamples; ++sx) {
          // Samples sit at the centres of a 4 × 4 grid inside the pixel: the first one of pixel 0
          // is at 0.125 / 64 · 2 − 1 ≈ −0.996. For y the sign is flipped, which makes row 0 the
          // top.
          const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5F) / kSubsamples) /
                              kPinSize * 2.0F -
                          1.0F;
          const float y =
              1.0F - (static_cast<float>(py) + (static_cast<float>(sy) + 0.5F) / kSubsamples) /
                         kPinSize * 2.0F;
          const Color c = shade(x, y);
          // Weighted by alpha, so the black of fully transparent samples does not darken the
          // picture's edges.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      // Colour is divided by the summed alpha, but alpha by the sample count. With 8 of 16 samples
      // opaque white and the rest clear, the pixel is pure white at alpha 0.5. The zero case
      // avoids dividing by zero.
      const Color out = a > 0.0F ? Color{r / a, g / a, b / a, a / (kSubsamples * kSubsamples)}
                                 : Color{0.0F, 0.0F, 0.0F, 0.0F};
      Put(pixels, kPinSize, px, py, out);
    }
  }
  return engine::Texture::FromPixels(kPinSize, kPinSize, std::move(pixels), name);
}

bool InBox(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

bool InDisc(float x, float y, float cx, float cy, float radius) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// Inside the triangle a, b, c (either winding).
bool InTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  // Each value's sign tells on which side of one edge the point lies.
  const float d1 = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
  const float d2 = (cx - bx) * (y - by) - (cy - by) * (x - bx);
  const float d3 = (ax - cx) * (y - cy) - (ay - cy) * (x - cx);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  // Only mixed signs mean outside, which is why the winding does not matter; a point on an edge
  // gives zero there and still counts as inside.
  return !(neg && pos);
}

bool InSymbol(PinSymbol symbol, float x, float y) {
  switch (symbol) {
    case PinSymbol::kCar:
      // Body, cabin and two wheels, seen from the side.
      return InBox(x, y, -0.45F, -0.15F, 0.45F, 0.1F) ||
             InTriangle(x, y, -0.28F, 0.1F, 0.22F, 0.1F, 0.12F, 0.32F) ||
             InBox(x, y, -0.2F, 0.1F, 0.12F, 0.32F) || InDisc(x, y, -0.25F, -0.18F, 0.12F) ||
             InDisc(x, y, 0.25F, -0.18F, 0.12F);
    case PinSymbol::kHouse:
      // The door is cut out of the walls, so the pin's fill shows through it.
      return InTriangle(x, y, -0.45F, 0.05F, 0.45F, 0.05F, 0.0F, 0.45F) ||
             (InBox(x, y, -0.32F, -0.4F, 0.32F, 0.05F) &&
              !InBox(x, y, -0.09F, -0.4F, 0.09F, -0.12F));
    case PinSymbol::kFlag:
      return InBox(x, y, -0.3F, -0.45F, -0.2F, 0.45F) ||
             InTriangle(x, y, -0.2F, 0.45F, -0.2F, 0.0F, 0.4F, 0.22F);
    case PinSymbol::kDrift: {
      // A ring broken on the right, with the arrow head of the slide.
      const float r2 = x * x + y * y;
      // Squared radii are compared, which saves a square root; the ring runs from 0.2 to 0.36, and
      // the arrow head sits over its gap.
      return (r2 > 0.2F * 0.2F && r2 < 0.36F * 0.36F && !(x > 0.0F && y > -0.12F && y < 0.12F)) ||
             InTriangle(x, y, 0.12F, -0.12F, 0.46F, -0.12F, 0.29F, 0.1F);
    }
    case PinSymbol::kRace: {
      // A chequered square.
      if (!InBox(x, y, -0.4F, -0.4F, 0.4F, 0.4F)) return false;
      // Four cells of 0.2 a side, counted from the lower left. The point (−0.3, −0.3) is in column
      // 0, row 0, an even sum, so it is white; (−0.1, −0.3) is in column 1 and shows the fill.
      const int column = static_cast<int>((x + 0.4F) / 0.2F);
      const int row = static_cast<int>((y + 0.4F) / 0.2F);
      return (column + row) % 2 == 0;
    }
    case PinSymbol::kDelivery:
      // A parcel with its tape.
      return (InBox(x, y, -0.38F, -0.32F, 0.38F, 0.3F) &&
              !InBox(x, y, -0.29F, -0.23F, 0.29F, 0.21F)) ||
             InBox(x, y, -0.05F, -0.32F, 0.05F, 0.3F);
  }
  return false;
}

}  // namespace

std::shared_ptr<engine::Texture> CityMapPicture(int size, float scale, float streetSpacing) {
  const Color ground{0.93F, 0.91F, 0.86F, 1.0F};
  const Color block{0.87F, 0.85F, 0.80F, 1.0F};
  const Color park{0.66F, 0.82F, 0.6F, 1.0F};
  const Color water{0.6F, 0.76F, 0.92F, 1.0F};
  const Color street{1.0F, 1.0F, 1.0F, 1.0F};
  const Color avenue{0.98F, 0.82F, 0.45F, 1.0F};
  const Color edge{0.72F, 0.7F, 0.66F, 1.0F};
  // The picture spans 2 · scale metres, so 1000 pixels at scale 500 make 1 m a pixel.
  const float metresPerPixel = 2.0F * scale / static_cast<float>(size);
  const float streetHalf = 5.0F;  // m
  const float avenueHalf = 8.0F;  // m
  // Given in pixels and turned into metres, so the outline stays two pixels wide at any scale.
  const float edgeWidth = 2.0F * metresPerPixel;

  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) *
                                   4);
  for (int py = 0; py < size; ++py) {
    // Half a pixel is added to sample the centre; z falls as the rows go down.
    const float z = scale - (static_cast<float>(py) + 0.5F) * metresPerPixel;
    for (int px = 0; px < size; ++px) {
      const float x = -scale + (static_cast<float>(px) + 0.5F) * metresPerPixel;
      // Distance to the nearest street line on each axis, and whether that line is an avenue.
      const float gx = std::round(x / streetSpacing);
      const float gz = std::round(z / streetSpacing);
      const float dx = std::fabs(x - gx * streetSpacing);
      const float dz = std::fabs(z - gz * streetSpacing);
      const float halfX = std::fmod(std::fabs(gx), 2.0F) == 0.0F ? avenueHalf : streetHalf;
      const float halfZ = std::fmod(std::fabs(gz), 2.0F) == 0.0F ? avenueHalf : streetHalf;
      Color c = block;
      // Blocks have a pavement rim of plain ground round them.
      if (dx < halfX + 6.0F || dz < halfZ + 6.0F) c = ground;
      // A park north-west of the centre, a lake in the south-east corner.
      const bool inPark =
          x > -scale * 0.6F && x < -scale * 0.2F && z > scale * 0.2F && z < scale * 0.6F;
      // Painted only beyond the pavement rim, so streets cross the park and split it into blocks.
      if (inPark && dx > halfX + 6.0F && dz > halfZ + 6.0F) c = park;
      const float lx = x - scale * 0.72F;
      const float lz = z + scale * 0.7F;
      const bool inLake =
          lx * lx / (scale * scale * 0.09F) + lz * lz / (scale * scale * 0.05F) < 1.0F;
      // Comes before the road surfaces, which then cover it where two roads meet and leave no
      // outline across the junction.
      if (dx < halfX + edgeWidth || dz < halfZ + edgeWidth) c = edge;
      if (dz < halfZ) c = halfZ == avenueHalf ? avenue : street;
      // The exact float comparison is sound because halfX is a copy of one of the two constants.
      if (dx < halfX) c = halfX == avenueHalf ? avenue : street;
      // Avenues cross over the streets.
      if ((dx < avenueHalf && halfX == avenueHalf) || (dz < avenueHalf && halfZ == avenueHalf)) {
        // Otherwise a plain street running along z, painted just above, would cut through an
        // avenue running along x.
        c = avenue;
      }
      // Last of all, so the lake covers roads as well. It is an ellipse reaching 0.3 · scale along
      // x and about 0.22 · scale along z.
      if (inLake) c = Mix(water, Color{0.5F, 0.68F, 0.88F, 1.0F}, 0.3F);
      Put(pixels, size, px, py, c);
    }
  }
  return engine::Texture::FromPixels(size, size, std::move(pixels), "CityMap");
}

std::shared_ptr<engine::Texture> PinPicture(Color fill, PinSymbol symbol) {
  return Picture("Pin", [fill, symbol](float x, float y) {
    const float r2 = x * x + y * y;
    if (r2 > 0.94F * 0.94F) return Color{0.0F, 0.0F, 0.0F, 0.0F};
    // The rim is tested before the symbol and the fill, so it stays whole between radii 0.8 and
    // 0.94.
    if (r2 > 0.8F * 0.8F) return Color::White();
    if (InSymbol(symbol, x, y)) return Color::White();
    return fill;
  });
}

std::shared_ptr<engine::Texture> CarArrowPicture() {
  return Picture("CarArrow", [](float x, float y) {
    // A chevron pointing up: a dark outline round a bright fill.
    const bool outer = InTriangle(x, y, 0.0F, 0.95F, -0.7F, -0.8F, 0.7F, -0.8F) &&
                       !InTriangle(x, y, -0.7F, -0.8F, 0.7F, -0.8F, 0.0F, -0.35F);
    const bool inner = InTriangle(x, y, 0.0F, 0.72F, -0.5F, -0.6F, 0.5F, -0.6F) &&
                       !InTriangle(x, y, -0.56F, -0.66F, 0.56F, -0.66F, 0.0F, -0.18F);
    // Tested first because the inner chevron lies wholly within the outer one; the other way round
    // the dark colour would cover the fill.
    if (inner) return Color{1.0F, 0.84F, 0.1F, 1.0F};
    if (outer) return Color{0.1F, 0.1F, 0.12F, 1.0F};
    return Color{0.0F, 0.0F, 0.0F, 0.0F};
  });
}

}  // namespace content
