#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/i18n/Languages.h"

namespace game {

// The languages of `Languages`, same order and values, named by the translation service's codes.
enum class LanguageCodes : std::int32_t {
  ar = 0,
  zh_CN = 1,
  nl = 2,
  en = 3,
  tl = 4,
  fr = 5,
  de = 6,
  hi = 7,
  id = 8,
  it = 9,
  ja = 10,
  pt_BR = 11,
  ru = 12,
  es = 13,
  tr = 14,
  ur = 15,
};

// The names of `LanguageCodes`, in value order ("pt_BR" keeps its underscore).
const std::array<std::string_view, kLanguageCount>& LanguageCodeNames();
// The enumeration name; a value outside the names is an error (std::out_of_range).
std::string_view LanguageCodeName(LanguageCodes code);
// The code sent as a translation target: the name with every "_" turned into "-" (pt-BR).
std::string TargetCode(LanguageCodes code);
// The code of an exact, case-sensitive enumeration name; nothing for an unknown one.
std::optional<LanguageCodes> ParseLanguageCode(std::string_view name);

// The two enumerations convert into each other by value.
constexpr LanguageCodes ToLanguageCode(Languages language) {
  return static_cast<LanguageCodes>(static_cast<std::int32_t>(language));
}
constexpr Languages ToLanguage(LanguageCodes code) {
  return static_cast<Languages>(static_cast<std::int32_t>(code));
}

}  // namespace game
