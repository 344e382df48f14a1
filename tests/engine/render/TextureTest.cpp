/*
 * Checks that PNG bytes and raw pixels become RGBA textures of the right size, that bad input
 * throws, and that a sprite takes over the size and name of its texture. The PNG input is encoded
 * in memory by EncodePng, so the tests need no image files and know the expected pixels. The
 * failure cases start from a good encoding and damage it in different ways, or use bytes that were
 * never a PNG.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes `pixels` (rows from the top, `channels` bytes a pixel) as a PNG file in memory.
Bytes EncodePng(int width, int height, int channels, const Bytes& pixels) {
  Bytes out;
  // Captures nothing so that it converts to the plain function pointer stb expects; `out` arrives
  // through the context pointer instead. Each chunk goes at the end, so the order of the bytes is
  // kept.
  const auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<Bytes*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
  };
  const int ok = stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(),
                                        width * channels);
  // Records a failure but does not stop, so the caller still receives the bytes collected so far.
  EXPECT_NE(ok, 0);
  return out;
}

// The checked pixel is the last one in the input, so a flipped row order or a wrong channel count
// would show up in it.
struct PngCase {
  const char* what;
  int channels;
  Bytes pixels;        // 3 x 2, rows from the top
  engine::Color last;  // the pixel at (2, 1) as RGBA
};

TEST(TextureTest, PngBytesOfEveryColourTypeDecodeToRgbaWithTheirSize) {
  // Missing channels must be filled in: rgb gets alpha 1, and grey is repeated in r, g and b, as
  // with 51 / 255 = 0.2.
  const PngCase cases[] = {
      {"rgba",
       4,
       {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,   255, 255,  //
        10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 0},
       {90 / 255.0F, 100 / 255.0F, 110 / 255.0F, 0.0F}},
      {"rgb",
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 200, 150, 100},
       {200 / 255.0F, 150 / 255.0F, 100 / 255.0F, 1.0F}},
      {"grey", 1, {0, 40, 80, 120, 160, 51}, {0.2F, 0.2F, 0.2F, 1.0F}},
  };
  for (const PngCase& c : cases) {
    const std::shared_ptr<engine::Texture> tex =
        engine::Texture::LoadPng(EncodePng(3, 2, c.channels, c.pixels), c.what);
    EXPECT_EQ(tex->name, c.what);
    EXPECT_EQ(tex->width(), 3) << c.what;
    EXPECT_EQ(tex->height(), 2) << c.what;
    // Four bytes a pixel whatever the input had: 3 * 2 * 4 = 24.
    ASSERT_EQ(tex->pixels().size(), 3U * 2U * 4U) << c.what;
    const engine::Color got = tex->GetPixel(2, 1);
    EXPECT_NEAR(got.r, c.last.r, 1e-6F) << c.what;
    EXPECT_NEAR(got.g, c.last.g, 1e-6F) << c.what;
    EXPECT_NEAR(got.b, c.last.b, 1e-6F) << c.what;
    EXPECT_NEAR(got.a, c.last.a, 1e-6F) << c.what;
  }
}

TEST(TextureTest, BytesThatAreNotAWholePngThrowAClearError) {
  const Bytes good = EncodePng(4, 4, 4, Bytes(64, 128));
  Bytes corrupt = good;
  // Leaves the signature and header at the front and the 12-byte end chunk untouched, so the file
  // still looks like a PNG from outside.
  for (std::size_t i = 40; i < corrupt.size() - 12; ++i)
    corrupt[i] ^= 0x5A;  // inside the image data
  const struct {
    const char* what;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a PNG image"},
      {"text",
       Bytes{'<', 'h', 't', 'm', 'l', '>', ' ', 'n', 'o', 't', ' ', 'f', 'o', 'u', 'n', 'd'},
       "not a PNG image"},
      {"signature only", Bytes(good.begin(), good.begin() + 8), ""},
      {"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), ""},
      {"corrupt", corrupt, ""},
      // Small as a file, but wider than a texture we accept from outside.
      {"too wide", EncodePng(9000, 1, 1, Bytes(9000, 0)), "9000 x 1 pixels"},
  };
  for (const auto& c : cases) {
    try {
      engine::Texture::LoadPng(c.bytes, "avatar");
      // Reached only when nothing was thrown. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << c.what << " decoded";
    } catch (const engine::TextureDecodeError& e) {
      const std::string text = e.what();
      // rfind with position 0 can match only at the start, so this tests for the prefix.
      EXPECT_EQ(text.rfind("Texture \"avatar\" could not be decoded: ", 0), 0U) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
    }
  }
}

TEST(TextureTest, RawPixelsMustFitTheSize) {
  const auto tex = engine::Texture::FromPixels(2, 1, {1, 2, 3, 4, 5, 6, 7, 255}, "thumb");
  // Pixel (1, 0) starts at byte 4, after the four bytes of pixel (0, 0).
  EXPECT_EQ(tex->GetPixel(1, 0), (engine::Color{5 / 255.0F, 6 / 255.0F, 7 / 255.0F, 1.0F}));
  // 2 x 2 pixels need 16 bytes, not 4. The negative width below must be refused as well.
  EXPECT_THROW(engine::Texture::FromPixels(2, 2, {1, 2, 3, 4}), std::invalid_argument);
  EXPECT_THROW(engine::Texture::FromPixels(-1, 2, {}), std::invalid_argument);
}

TEST(TextureTest, ASpriteOfATextureTakesItsSizeAndPixels) {
  // 5 * 3 pixels of 3 bytes are 45 bytes.
  const auto tex = engine::Texture::LoadPng(EncodePng(5, 3, 3, Bytes(45, 9)), "car_07");
  const engine::Sprite sprite(tex, {1, 1, 1, 1});
  EXPECT_EQ(sprite.name, "car_07");
  EXPECT_EQ(sprite.size, (engine::Vector2{5, 3}));
  // The sprite refers to the same texture object and not to a copy.
  EXPECT_EQ(sprite.texture, tex);
  EXPECT_EQ(sprite.border.left, 1.0F);
  // A sprite may be built without a texture.
  EXPECT_FALSE(engine::Sprite(nullptr).texture);
}

}  // namespace
