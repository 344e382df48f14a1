#pragma once

#include <string>
#include <string_view>

namespace game {

// Lossless conversion between UTF-8 bytes and UTF-16 code units for the save files.
// Scrambling works on code units and may leave a surrogate without its partner, so the byte
// form is generalised UTF-8: a valid pair becomes one 4-byte sequence and a lone surrogate
// its own 3-byte sequence (ED A0..BF xx). Every unit sequence therefore survives a round
// trip, and for well-formed text the bytes are plain UTF-8.
class Utf16 {
 public:
  // Throws std::runtime_error on bytes that are not (generalised) UTF-8.
  static std::u16string FromUtf8(std::string_view bytes);
  static std::string ToUtf8(std::u16string_view units);
};

}  // namespace game
