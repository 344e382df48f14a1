#include "engine/render/Texture.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/math/MathUtil.h"

namespace engine {
namespace {

std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(Clamp01(channel) * 255.0F));
}

}  // namespace

Texture::Texture(std::string name, int width, int height, TextureDimension dimension)
    : name(std::move(name)), width_(width), height_(height), dimension_(dimension) {
  if (width < 0 || height < 0) {
    throw std::invalid_argument(
        fmt::format("Texture \"{}\" cannot be {} x {} pixels", this->name, width, height));
  }
}

std::size_t Texture::ByteCount() const {
  const std::size_t faces = dimension_ == TextureDimension::kCube ? 6 : 1;
  return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4 * faces;
}

std::size_t Texture::Offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range(fmt::format("Texture \"{}\": pixel ({}, {}) is outside {} x {}", name,
                                        x, y, width_, height_));
  }
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(x)) *
         4;
}

void Texture::SetPixels(std::vector<std::uint8_t> rgba) {
  if (rgba.size() != ByteCount()) {
    throw std::invalid_argument(fmt::format("Texture \"{}\" takes {} bytes of pixels, not {}", name,
                                            ByteCount(), rgba.size()));
  }
  pixels_ = std::move(rgba);
}

Color Texture::GetPixel(int x, int y) const {
  const std::size_t at = Offset(x, y);
  if (pixels_.empty()) return Color::Clear();
  return Color{pixels_[at] / 255.0F, pixels_[at + 1] / 255.0F, pixels_[at + 2] / 255.0F,
               pixels_[at + 3] / 255.0F};
}

void Texture::SetPixel(int x, int y, Color color) {
  const std::size_t at = Offset(x, y);
  if (pixels_.empty()) pixels_.assign(ByteCount(), 0);
  pixels_[at] = ToByte(color.r);
  pixels_[at + 1] = ToByte(color.g);
  pixels_[at + 2] = ToByte(color.b);
  pixels_[at + 3] = ToByte(color.a);
}

}  // namespace engine
