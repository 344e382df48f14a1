/*
 * Counts, cuts and writes UTF-8 by telling lead bytes from continuation bytes; the input is not
 * checked for being well formed.
 */
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// Continuation bytes have the bits 10xxxxxx, 0x80 to 0xBF.
bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

}  // namespace

int Utf8Length(std::string_view text) {
  int count = 0;
  for (const char c : text) {
    if (!IsContinuation(c)) ++count;
  }
  return count;
}

void Utf8PopBack(std::string& text) {
  // For a final C3 A9 the loop drops A9 and the line after it drops the lead byte C3.
  while (!text.empty() && IsContinuation(text.back()))
    text.pop_back();
  if (!text.empty()) text.pop_back();
}

std::string_view Utf8Prefix(std::string_view text, int codePoints) {
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    // Cuts where the next code point starts: bytes 61 C3 A9 62 with codePoints = 2 stop at i = 3.
    // The result is a view into the caller's text.
    if (seen == codePoints) return text.substr(0, i);
    ++seen;
  }
  return text;
}

void Utf8Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace engine
