/*
 * Creates textures from PNG bytes or raw RGBA8 data and gives access to single pixels. A texture
 * may have a size but no pixels: GetPixel then returns Color::Clear(), and SetPixel allocates the
 * storage. ByteCount decides how large a full pixel array is, and Offset does the bounds check for
 * both pixel accessors.
 */
#include "engine/render/Texture.h"

#include <fmt/format.h>

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "engine/core/math/MathUtil.h"

namespace engine {
namespace {

// Clamping first keeps the result within 0..255. For 0.5 the product 127.5 rounds to 128, which
// reads back as about 0.502.
std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(Clamp01(channel) * 255.0F));
}

// The eight bytes every PNG file starts with.
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The decoder's reason can be null, which must not reach a string_view.
std::string_view DecoderReason() {
  const char* reason = stbi_failure_reason();
  return reason != nullptr ? reason : "unreadable image";
}

// Frees the decoder's pixel buffer on every path out.
struct StbPixels {
  explicit StbPixels(stbi_uc* data) : data(data) {}
  ~StbPixels() { stbi_image_free(data); }
  // Two copies would free the same buffer twice.
  StbPixels(const StbPixels&) = delete;
  StbPixels& operator=(const StbPixels&) = delete;
  stbi_uc* data = nullptr;
};

}  // namespace

std::shared_ptr<Texture> Texture::LoadPng(std::span<const std::uint8_t> png, std::string name) {
  // Only builds the exception; the caller throws it. It holds name by reference, so it must not be
  // used once name has been moved into the texture.
  const auto fail = [&name](std::string_view reason) {
    return TextureDecodeError(fmt::format("Texture \"{}\" could not be decoded: {}", name, reason));
  };
  // The length test has to come first, because the comparison reads eight bytes.
  if (png.size() < kPngSignature.size() ||
      !std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin())) {
    throw fail("not a PNG image");
  }
  // The decoder takes the length as an int, so a larger size would not survive the cast.
  if (png.size() > static_cast<std::size_t>(INT_MAX)) throw fail("too many bytes");
  const int length = static_cast<int>(png.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // Read the header first, so a huge image is refused before anything is allocated.
  if (stbi_info_from_memory(png.data(), length, &width, &height, &channels) == 0) {
    throw fail(DecoderReason());
  }
  if (width <= 0 || height <= 0 || width > kMaxDecodedSide || height > kMaxDecodedSide) {
    throw fail(
        fmt::format("{} x {} pixels is outside 1..{} a side", width, height, kMaxDecodedSide));
  }
  // Requests four channels whatever the file has. channels still reports the file's own count, so
  // the byte count below uses a fixed 4.
  const StbPixels pixels(
      stbi_load_from_memory(png.data(), length, &width, &height, &channels, STBI_rgb_alpha));
  if (pixels.data == nullptr) throw fail(DecoderReason());
  // At the largest accepted size, 8192 x 8192, this is 268,435,456 bytes.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  auto texture = std::make_shared<Texture>(std::move(name), width, height);
  texture->pixels_.assign(pixels.data, pixels.data + bytes);
  return texture;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string name) {
  // The constructor rejects negative sizes before ByteCount can cast them to huge unsigned values.
  auto texture = std::make_shared<Texture>(std::move(name), width, height);
  texture->SetPixels(std::move(rgba));
  return texture;
}

// A size of zero is allowed, and no pixels are allocated. The message uses this->name because the
// parameter has already been moved from.
Texture::Texture(std::string name, int width, int height, TextureDimension dimension)
    : name(std::move(name)), width_(width), height_(height), dimension_(dimension) {
  if (width < 0 || height < 0) {
    throw std::invalid_argument(
        fmt::format("Texture \"{}\" cannot be {} x {} pixels", this->name, width, height));
  }
}

// A 4 x 4 texture takes 64 bytes, a cube map with faces of that size 384.
std::size_t Texture::ByteCount() const {
  const std::size_t faces = dimension_ == TextureDimension::kCube ? 6 : 1;
  return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4 * faces;
}

// In an image 10 pixels wide, pixel (3, 2) starts at (2 * 10 + 3) * 4 = 92. No face offset is
// added, so a cube map's later faces cannot be reached this way.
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
  // Coordinates are checked before the empty test, so a bad position throws even when there are no
  // pixels.
  const std::size_t at = Offset(x, y);
  if (pixels_.empty()) return Color::Clear();
  return Color{pixels_[at] / 255.0F, pixels_[at + 1] / 255.0F, pixels_[at + 2] / 255.0F,
               pixels_[at + 3] / 255.0F};
}

void Texture::SetPixel(int x, int y, Color color) {
  const std::size_t at = Offset(x, y);
  // Allocates all faces, not just the one being written, so the array matches ByteCount.
  if (pixels_.empty()) pixels_.assign(ByteCount(), 0);
  pixels_[at] = ToByte(color.r);
  pixels_[at + 1] = ToByte(color.g);
  pixels_[at + 2] = ToByte(color.b);
  pixels_[at + 3] = ToByte(color.a);
}

}  // namespace engine
