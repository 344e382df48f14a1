#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

// The languages of the language database, by value; `LanguageCodes` has the same values.
enum class Languages : std::int32_t {
  Arabic = 0,
  Chinese = 1,
  Dutch = 2,
  English = 3,
  Filipino = 4,
  French = 5,
  German = 6,
  Hindi = 7,
  Indonesian = 8,
  Italian = 9,
  Japanese = 10,
  Portuguese = 11,
  Russian = 12,
  Spanish = 13,
  Turkish = 14,
  Urdu = 15,
};

// Number of `Languages` names (values 0 to kLanguageCount - 1).
inline constexpr int kLanguageCount = 16;

// The names of `Languages`, in value order.
const std::array<std::string_view, kLanguageCount>& LanguageNames();
// "French" for Languages::French; a value outside the names is an error (std::out_of_range).
std::string_view LanguageName(Languages language);
// The language of an exact, case-sensitive name; nothing for an unknown one.
std::optional<Languages> ParseLanguage(std::string_view name);

}  // namespace game
