/*
 * Turns one line of UTF-8 into presentation forms in visual order. ShapeLine decodes the line to
 * code points, drops marks and swaps digits, then passes FriBidi parallel arrays of types,
 * brackets, levels and joining data, and encodes the result back to UTF-8. Those arrays share the
 * text's length, so characters are removed only before the arrays are sized or after the reorder.
 */
#include "services/ArabicShaper.h"

#include <fribidi.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace services {

namespace {

constexpr FriBidiChar kFirstEasternDigit = 0x0660;
// FriBidi leaves this where a lam-alef ligature swallowed the alef; renderers would draw it.
constexpr FriBidiChar kLigatureFiller = 0xFEFF;

constexpr FriBidiChar kReplacement = 0xFFFD;

// A strict UTF-8 reader: FriBidi's own decoder reads past the end of a cut-off sequence, so
// every malformed byte becomes U+FFFD here instead.
std::vector<FriBidiChar> Decode(std::string_view text) {
  std::vector<FriBidiChar> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    FriBidiChar c = 0;
    // The smallest code point that needs this many bytes; anything below it is an overlong form.
    // The bytes C0 80 give c = 0 against a minimum of 0x80 and are refused.
    FriBidiChar min = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      c = lead & 0x1F;
      min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      c = lead & 0x0F;
      min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      c = lead & 0x07;
      min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    int read = 0;
    // Stops at the end of the text or at the first byte that is not a continuation, so a cut-off
    // sequence is never read past.
    while (read < extra && i + 1 + read < text.size() &&
           (static_cast<unsigned char>(text[i + 1 + read]) & 0xC0) == 0x80) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + 1 + read]) & 0x3F);
      ++read;
    }
    // Surrogates and values above U+10FFFF are refused even when the bytes are well formed.
    const bool valid = read == extra && c >= min && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    out.push_back(valid ? c : kReplacement);
    // Skips only the bytes consumed. In E2 82 41 one continuation is read, so the pair becomes one
    // U+FFFD and the 41 is decoded next as 'A'.
    i += 1 + read;
  }
  return out;
}

// Packs six bits into each continuation byte: U+0667 becomes D9 A7.
std::string Encode(const std::vector<FriBidiChar>& text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const FriBidiChar c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

// The gaps between the ranges are code points that are not combining marks, such as U+06DD and
// U+06E9, so these stay in the text.
bool ArabicShaper::IsDiacritic(char32_t c) {
  return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) ||
         (c >= 0x06E7 && c <= 0x06E8) || (c >= 0x06EA && c <= 0x06ED);
}

std::string ArabicShaper::ShapeLine(std::string_view line, Options options) {
  std::vector<FriBidiChar> text = Decode(line);
  if (!options.showDiacritics) {
    std::erase_if(text, [](FriBidiChar c) { return IsDiacritic(c); });
  }
  if (options.useHindiDigits) {
    // '7' becomes U+0667. This comes before the bidi types are read, because Arabic digits have a
    // different type from ASCII ones.
    for (FriBidiChar& c : text) {
      if (c >= '0' && c <= '9') c = kFirstEasternDigit + (c - '0');
    }
  }
  if (text.empty()) return {};

  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size(), 0);
  std::vector<FriBidiBracketType> brackets(text.size(), 0);
  std::vector<FriBidiLevel> levels(text.size(), 0);
  std::vector<FriBidiArabicProp> joining(text.size(), 0);
  fribidi_get_bidi_types(text.data(), length, types.data());
  fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_RTL;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                          levels.data()) == 0) {
    throw std::runtime_error("ArabicShaper: FriBidi could not resolve the embedding levels");
  }
  constexpr FriBidiFlags kFlags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
  fribidi_get_joining_types(text.data(), length, joining.data());
  fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
  // Replaces the letters in place with their contextual forms, using the joining data that the
  // call before it settled.
  fribidi_shape(kFlags, levels.data(), length, joining.data(), text.data());
  if (fribidi_reorder_line(kFlags, types.data(), length, 0, direction, levels.data(), text.data(),
                           nullptr) == 0) {
    throw std::runtime_error("ArabicShaper: FriBidi could not reorder the line");
  }
  // Removed only now, since the steps above index the text by its original length. A U+FEFF that
  // was in the input goes too.
  std::erase(text, kLigatureFiller);
  return Encode(text);
}

}  // namespace services
