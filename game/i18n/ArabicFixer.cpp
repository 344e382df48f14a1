/*
 * Cuts the text at line feeds, shapes each piece separately and joins the results again, so
 * right-to-left reordering stays within a line and the lines keep their order.
 */
#include "game/i18n/ArabicFixer.h"

#include "services/ArabicShaper.h"

namespace game {

std::string ArabicFixer::Fix(std::string_view text) {
  return Fix(text, false, true);
}

std::string ArabicFixer::Fix(std::string_view text, bool showTashkeel, bool useHinduNumbers) {
  const services::ArabicShaper::Options options{showTashkeel, useHinduNumbers};
  std::string out;
  out.reserve(text.size() * 2);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // On the last line end is npos, and substr clamps the huge length to the rest of the text.
    out += services::ArabicShaper::ShapeLine(text.substr(start, end - start), options);
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace game
