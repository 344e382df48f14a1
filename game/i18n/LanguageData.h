#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "engine/core/Record.h"

namespace game {

// One word to translate and the languages it must be translated into.
struct LanguageData {
  std::string word;               // the text to translate
  std::int64_t translatedTo = 0;  // bit i: translate into the language of value i (0 to 15)

  static constexpr auto Fields() {
    return std::tuple{engine::Field("word", &LanguageData::word),
                      engine::Field("translatedTo", &LanguageData::translatedTo)};
  }
};

}  // namespace game
