/*
 * Converts text both ways between UTF-8 bytes and UTF-16 units. FromUtf8 decodes one sequence at a
 * time from its lead byte, checks it and appends one or two units; ToUtf8 joins surrogate pairs
 * again and passes each code point to Utf8Append. A bad sequence is reported by the offset of its
 * first byte.
 */
#include "game/data/Utf16.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/ui/Utf8.h"

namespace game {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

[[noreturn]] void ThrowInvalid(std::size_t offset) {
  throw std::runtime_error("Invalid UTF-8 at byte " + std::to_string(offset));
}

}  // namespace

std::u16string Utf16::FromUtf8(std::string_view bytes) {
  std::u16string out;
  // One unit per byte is enough room, since even a 4-byte sequence yields only two units.
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    int length = 0;
    char32_t cp = 0;
    // The smallest code point this length may carry: C0 80 decodes to 0, below 0x80, and is
    // refused.
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
      minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
      minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
      minimum = 0x10000;
    } else {
      // A stray continuation byte (80..BF) or a lead from F8 up ends here.
      ThrowInvalid(i);
    }
    if (bytes.size() - i < static_cast<std::size_t>(length)) ThrowInvalid(i);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) ThrowInvalid(i);
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms would give one unit sequence two byte forms; refuse them.
    if (cp < minimum || cp > kMaxCodePoint) ThrowInvalid(i);
    // A pair spelt as two 3-byte sequences is refused too, so bytes and units map one to one.
    const bool pairInPieces = IsLowSurrogate(static_cast<char16_t>(cp)) && length == 3 &&
                              !out.empty() && IsHighSurrogate(out.back());
    if (pairInPieces) ThrowInvalid(i);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
      // DE00.
      const char32_t offset = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::string Utf16::ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    // The bounds test lets a high surrogate at the very end fall through as a lone unit.
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      const char32_t cp =
          0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      engine::Utf8Append(out, cp);
      ++i;
    } else {
      engine::Utf8Append(out, unit);
    }
  }
  return out;
}

}  // namespace game
