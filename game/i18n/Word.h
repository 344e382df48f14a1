#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Record.h"
#include "game/i18n/WordTranslation.h"

namespace game {

// The translations obtained for one source word, in order of arrival.
struct Word {
  std::string word;                              // the source text
  std::vector<WordTranslation> wordTranslation;  // one entry per translation received

  static constexpr auto Fields() {
    return std::tuple{engine::Field("word", &Word::word),
                      engine::Field("wordTranslation", &Word::wordTranslation)};
  }
};

}  // namespace game
