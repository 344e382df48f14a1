/*
 * Checks the pixel count, tests that the file can be opened and only then encodes, so each kind of
 * failure gets its own message.
 */
#include "engine/gl/PngFile.h"

#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace engine::gl {

bool SavePng(const std::string& path, int width, int height,
             const std::vector<std::uint8_t>& rgbaTopDown, std::string& error) {
  if (width < 1 || height < 1 ||
      rgbaTopDown.size() !=
          static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    error = "PNG \"" + path + "\" not written: " + std::to_string(rgbaTopDown.size()) +
            " bytes do not make a " + std::to_string(width) + "x" + std::to_string(height) +
            " RGBA image.";
    return false;
  }
  // stb reports only success or failure; probing the file first gives the reason.
  {
    // Opening creates the file or empties an existing one, even if encoding fails later. The
    // enclosing block closes it before stb opens it again.
    std::ofstream probe(path, std::ios::binary);
    if (!probe) {
      error = "PNG \"" + path + "\" not written: " + std::strerror(errno) + ".";
      return false;
    }
  }
  // The last argument is the distance between rows in bytes, here without padding.
  if (stbi_write_png(path.c_str(), width, height, 4, rgbaTopDown.data(), width * 4) == 0) {
    error = "PNG \"" + path + "\" not written: the encoder failed.";
    return false;
  }
  return true;
}

}  // namespace engine::gl
