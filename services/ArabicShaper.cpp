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

std::vector<FriBidiChar> Decode(std::string_view text) {
  std::vector<FriBidiChar> out(text.size() + 1, 0);
  const FriBidiStrIndex length = fribidi_charset_to_unicode(
      FRIBIDI_CHAR_SET_UTF8, text.data(), static_cast<FriBidiStrIndex>(text.size()), out.data());
  out.resize(static_cast<std::size_t>(std::max<FriBidiStrIndex>(length, 0)));
  return out;
}

std::string Encode(const std::vector<FriBidiChar>& text) {
  std::vector<char> out(text.size() * 4 + 1, '\0');
  const FriBidiStrIndex length = fribidi_unicode_to_charset(
      FRIBIDI_CHAR_SET_UTF8, text.data(), static_cast<FriBidiStrIndex>(text.size()), out.data());
  return {out.data(), static_cast<std::size_t>(std::max<FriBidiStrIndex>(length, 0))};
}

}  // namespace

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
  fribidi_shape(kFlags, levels.data(), length, joining.data(), text.data());
  if (fribidi_reorder_line(kFlags, types.data(), length, 0, direction, levels.data(), text.data(),
                           nullptr) == 0) {
    throw std::runtime_error("ArabicShaper: FriBidi could not reorder the line");
  }
  std::erase(text, kLigatureFiller);
  return Encode(text);
}

}  // namespace services
