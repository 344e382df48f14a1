#pragma once

#include <string>
#include <string_view>

namespace services {

// Arabic-script text prepared for a renderer that draws glyphs left to right: contextual letter
// forms (presentation forms and lam-alef ligatures) in visual, right-to-left order.
class ArabicShaper {
 public:
  struct Options {
    bool showDiacritics = false;  // keep the vowel marks (harakat); dropped otherwise
    bool useHindiDigits = true;   // write 0-9 as Eastern Arabic digits (U+0660..U+0669)
  };

  // Shapes one line (no line feeds expected) of UTF-8 text, read with a right-to-left base
  // direction. Each malformed UTF-8 byte sequence becomes U+FFFD.
  static std::string ShapeLine(std::string_view line, Options options);
  // True for the Arabic combining marks that `showDiacritics` keeps or drops.
  static bool IsDiacritic(char32_t c);
};

}  // namespace services
