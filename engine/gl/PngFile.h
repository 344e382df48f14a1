#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::gl {

// Writes RGBA pixels (4 bytes each, top row first) as a PNG with its alpha channel. False and a
// clear sentence in `error` when the size does not match the pixels or the file cannot be
// written.
bool SavePng(const std::string& path, int width, int height,
             const std::vector<std::uint8_t>& rgbaTopDown, std::string& error);

}  // namespace engine::gl
