/*
 * Formats bytes as decimal text: 10 and 255 give "10 255 ".
 */
#include "game/net/BinaryUtils.h"

namespace game {

std::string BinaryUtils::BytesToString(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t b : bytes)
    text += std::to_string(b) + " ";
  return text;
}

}  // namespace game
