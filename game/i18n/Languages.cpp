/*
 * Keeps the display names of the languages and looks them up by value or by exact name, through
 * the templates shared with the language codes.
 */
#include "game/i18n/Languages.h"

#include "game/i18n/NameTable.h"

namespace game {

const std::array<std::string_view, kLanguageCount>& LanguageNames() {
  // Position is value. A name left out would still compile and leave an empty string at the end.
  static constexpr std::array<std::string_view, kLanguageCount> kNames{
      "Arabic",     "Chinese", "Dutch",    "English",    "Filipino", "French",  "German",  "Hindi",
      "Indonesian", "Italian", "Japanese", "Portuguese", "Russian",  "Spanish", "Turkish", "Urdu"};
  return kNames;
}

std::string_view LanguageName(Languages language) {
  return NameOf(LanguageNames(), language, "language");
}

std::optional<Languages> ParseLanguage(std::string_view name) {
  return ValueNamed<Languages>(LanguageNames(), name);
}

}  // namespace game
