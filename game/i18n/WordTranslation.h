#pragma once

#include <string>
#include <tuple>

#include "engine/core/Record.h"
#include "game/i18n/Languages.h"

namespace game {

// One translation of a word, as the translation service returned it.
struct WordTranslation {
  Languages country = Languages::Arabic;  // the language of this translation
  std::string meaning;                    // the translated text

  static constexpr auto Fields() {
    return std::tuple{engine::Field("country", &WordTranslation::country),
                      engine::Field("meaning", &WordTranslation::meaning)};
  }
};

}  // namespace game
