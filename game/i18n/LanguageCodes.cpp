#include "game/i18n/LanguageCodes.h"

#include <algorithm>
#include <stdexcept>

namespace game {

const std::array<std::string_view, kLanguageCount>& LanguageCodeNames() {
  static constexpr std::array<std::string_view, kLanguageCount> kNames{
      "ar", "zh_CN", "nl", "en",    "tl", "fr", "de", "hi",
      "id", "it",    "ja", "pt_BR", "ru", "es", "tr", "ur"};
  return kNames;
}

std::string_view LanguageCodeName(LanguageCodes code) {
  const auto value = static_cast<std::int32_t>(code);
  if (value < 0 || value >= kLanguageCount) {
    throw std::out_of_range("no language code of value " + std::to_string(value));
  }
  return LanguageCodeNames()[static_cast<std::size_t>(value)];
}

std::string TargetCode(LanguageCodes code) {
  std::string text(LanguageCodeName(code));
  std::replace(text.begin(), text.end(), '_', '-');
  return text;
}

std::optional<LanguageCodes> ParseLanguageCode(std::string_view name) {
  const auto& names = LanguageCodeNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<LanguageCodes>(i);
  }
  return std::nullopt;
}

}  // namespace game
