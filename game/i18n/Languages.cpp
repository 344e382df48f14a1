#include "game/i18n/Languages.h"

#include <stdexcept>
#include <string>

namespace game {

const std::array<std::string_view, kLanguageCount>& LanguageNames() {
  static constexpr std::array<std::string_view, kLanguageCount> kNames{
      "Arabic",     "Chinese", "Dutch",    "English",    "Filipino", "French",  "German",  "Hindi",
      "Indonesian", "Italian", "Japanese", "Portuguese", "Russian",  "Spanish", "Turkish", "Urdu"};
  return kNames;
}

std::string_view LanguageName(Languages language) {
  const auto value = static_cast<std::int32_t>(language);
  if (value < 0 || value >= kLanguageCount) {
    throw std::out_of_range("no language of value " + std::to_string(value));
  }
  return LanguageNames()[static_cast<std::size_t>(value)];
}

std::optional<Languages> ParseLanguage(std::string_view name) {
  const auto& names = LanguageNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<Languages>(i);
  }
  return std::nullopt;
}

}  // namespace game
