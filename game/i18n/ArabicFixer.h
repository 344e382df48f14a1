#pragma once

#include <string>
#include <string_view>

namespace game {

// Prepares Arabic-script text for display: each line shaped into contextual letter forms in
// right-to-left visual order.
class ArabicFixer {
 public:
  // Fix(text, false, true): diacritics dropped, Western digits as Eastern Arabic digits.
  static std::string Fix(std::string_view text);
  // Shapes the text line by line (split at line feeds) and joins the lines with line feeds.
  static std::string Fix(std::string_view text, bool showTashkeel, bool useHinduNumbers);
};

}  // namespace game
