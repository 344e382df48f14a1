#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/math/Color.h"

namespace engine {

enum class TextureDimension { kTexture2D, kCube };

// Bytes that do not decode to an image (not a PNG, truncated, corrupt or too large).
class TextureDecodeError : public std::runtime_error {
 public:
  explicit TextureDecodeError(const std::string& what) : std::runtime_error(what) {}
};

// An image asset, shared by std::shared_ptr: a name and size, and RGBA8 pixels when code made
// or read them (file textures are loaded by the desktop renderer from their name).
class Texture {
 public:
  // Throws std::invalid_argument for a negative size.
  Texture(std::string name, int width, int height,
          TextureDimension dimension = TextureDimension::kTexture2D);

  // Longest side a decoded PNG may have: bytes from outside (an avatar from the server) cannot
  // make us allocate gigabytes.
  static constexpr int kMaxDecodedSide = 8192;

  // A 2D texture decoded from the bytes of a PNG file (any colour type, made RGBA8). Throws
  // TextureDecodeError, naming the texture and the reason, for anything else.
  static std::shared_ptr<Texture> LoadPng(std::span<const std::uint8_t> png,
                                          std::string name = "png");
  // A 2D texture holding `rgba` (rows from the top, 4 bytes a pixel). Throws
  // std::invalid_argument for a negative size or unless `rgba` holds width × height × 4 bytes.
  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string name = "pixels");

  std::string name;

  int width() const { return width_; }    // pixels
  int height() const { return height_; }  // pixels
  TextureDimension dimension() const { return dimension_; }

  // Rows from the top, 4 bytes a pixel; a cube map holds its six faces one after another.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  bool hasPixels() const { return !pixels_.empty(); }
  // Throws std::invalid_argument unless `rgba` holds exactly the texture's bytes.
  void SetPixels(std::vector<std::uint8_t> rgba);
  // Pixel (x, y) of the first face, y from the top. Throws std::out_of_range outside the image;
  // SetPixel makes a transparent image first if there are no pixels yet.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color color);

 private:
  std::size_t ByteCount() const;
  std::size_t Offset(int x, int y) const;

  int width_ = 0;
  int height_ = 0;
  TextureDimension dimension_ = TextureDimension::kTexture2D;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
