/*
 * Walks UTF-8 text by its lead bytes, decodes one- and two-byte sequences, maps each code point
 * through LowerCodePoint and encodes the result again. Bytes that do not form such a sequence are
 * copied one at a time.
 */
#include "game/i18n/TextCase.h"

#include <cstdint>

#include "engine/ui/Utf8.h"

namespace game {

namespace {

char32_t LowerCodePoint(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // À..Þ, not ×
  // Must stand before the even/odd rule below, which would turn 0x130 into 0x131, the dotless i.
  if (c == 0x130) return 'i';                              // İ
  // Capitals and small letters alternate here, with capitals on even values: 0x100 becomes 0x101.
  // From 0x139 to 0x148 and from 0x179 to 0x17E they sit on odd values instead.
  if (c >= 0x100 && c <= 0x137 && c % 2 == 0) return c + 1;
  if (c >= 0x139 && c <= 0x148 && c % 2 == 1) return c + 1;
  if (c >= 0x14A && c <= 0x177 && c % 2 == 0) return c + 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E && c % 2 == 1) return c + 1;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek capitals
  if (c >= 0x400 && c <= 0x40F) return c + 80;                // Ѐ..Џ
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // А..Я
  return c;
}

}  // namespace

std::string ToLowerText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    // Only one- and two-byte sequences hold letters that change; the rest is copied as is.
    if (lead < 0x80) {
      out += static_cast<char>(LowerCodePoint(lead));
      ++i;
      continue;
    }
    if ((lead & 0xE0) == 0xC0 && i + 1 < text.size() &&
        (static_cast<std::uint8_t>(text[i + 1]) & 0xC0) == 0x80) {
      // For the bytes C3 89 this gives (3 << 6) | 9 = 0xC9, which is lowered to 0xE9.
      const char32_t c = (static_cast<char32_t>(lead & 0x1F) << 6) |
                         (static_cast<std::uint8_t>(text[i + 1]) & 0x3F);
      // Leads C0 and C1 decode to values below 0x80, which is not valid UTF-8; such bytes are
      // copied unchanged instead of being turned into ASCII.
      if (c >= 0x80) {
        engine::Utf8Append(out, LowerCodePoint(c));
        i += 2;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

}  // namespace game
