/*
 * Checks PNG writing by reading a saved file back with stb_image, a separate decoder, and by
 * asking for two saves that have to fail. Failures come back as false plus a message, so the tests
 * look for the useful part of that text.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gl/PngFile.h"

namespace {

TEST(PngFileTest, WritesRgbaTopRowFirstAndReadsBackTheSame) {
  // 2x2: opaque red, half-transparent green / fully transparent, opaque blue.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0,   128,
                                          0,   0, 0, 0,   0, 0,   255, 255};
  const std::string path =
      (std::filesystem::temp_directory_path() / "corvantel_png_roundtrip.png").string();
  std::string error;
  ASSERT_TRUE(engine::gl::SavePng(path, 2, 2, rgba, error)) << error;

  int w = 0;
  int h = 0;
  int channels = 0;
  // The last argument asks for four channels whatever the file holds, while channels receives the
  // file's own count, so a file without alpha would still show up below.
  stbi_uc* read = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(channels, 4) << "the alpha channel is written";
  EXPECT_EQ(std::vector<std::uint8_t>(read, read + 16), rgba);
  stbi_image_free(read);
  std::filesystem::remove(path);
}

TEST(PngFileTest, RefusesMismatchedPixelsAndUnwritablePaths) {
  std::string error;
  // A 2x2 RGBA image needs 16 bytes; 15 is one short.
  EXPECT_FALSE(engine::gl::SavePng("/tmp/x.png", 2, 2, std::vector<std::uint8_t>(15), error));
  EXPECT_NE(error.find("do not make a 2x2"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(
      engine::gl::SavePng("/no/such/dir/x.png", 1, 1, std::vector<std::uint8_t>(4), error));
  EXPECT_NE(error.find("/no/such/dir/x.png"), std::string::npos) << error;
}

}  // namespace
