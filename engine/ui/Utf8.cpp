#include "engine/ui/Utf8.h"

namespace engine {
namespace {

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
  while (!text.empty() && IsContinuation(text.back()))
    text.pop_back();
  if (!text.empty()) text.pop_back();
}

std::string_view Utf8Prefix(std::string_view text, int codePoints) {
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    if (seen == codePoints) return text.substr(0, i);
    ++seen;
  }
  return text;
}

}  // namespace engine
