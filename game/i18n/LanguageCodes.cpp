/*
 * Keeps the code table and its lookups, which use a code's numeric value as its index, so the
 * table must stay in the order of the enumeration.
 */
#include "game/i18n/LanguageCodes.h"

#include <algorithm>

#include "game/i18n/NameTable.h"

namespace game {

const std::array<std::string_view, kLanguageCount>& LanguageCodeNames() {
  static constexpr std::array<std::string_view, kLanguageCount> kNames{
      "ar", "zh_CN", "nl", "en",    "tl", "fr", "de", "hi",
      "id", "it",    "ja", "pt_BR", "ru", "es", "tr", "ur"};
  return kNames;
}

std::string_view LanguageCodeName(LanguageCodes code) {
  return NameOf(LanguageCodeNames(), code, "language code");
}

std::string TargetCode(LanguageCodes code) {
  std::string text(LanguageCodeName(code));
  std::replace(text.begin(), text.end(), '_', '-');
  return text;
}

// Accepts the underscore spelling only: "pt_BR" gives value 11, while the "pt-BR" made by
// TargetCode matches nothing.
std::optional<LanguageCodes> ParseLanguageCode(std::string_view name) {
  return ValueNamed<LanguageCodes>(LanguageCodeNames(), name);
}

}  // namespace game
