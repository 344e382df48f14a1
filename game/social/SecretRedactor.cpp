/*
 * Copies the text one character at a time; where a secret key and its separator begin, both are
 * kept and the value after them is replaced by the mask.
 */
#include "game/social/SecretRedactor.h"

#include <array>
#include <cstddef>

namespace game {

namespace {

constexpr std::array<std::string_view, 3> kSecretKeys{"access_token", "token", "signature"};

bool IsKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string SecretRedactor::Redact(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool masked = false;
    for (const std::string_view key : kSecretKeys) {
      // compare stops at the end of the text, so a key longer than what is left simply differs.
      if (text.compare(i, key.size(), key) != 0) continue;
      // A whole key only: not the tail of a longer word.
      if (i > 0 && IsKeyChar(text[i - 1])) continue;
      std::size_t j = i + key.size();
      const bool quotedKey = j < text.size() && text[j] == '"';
      if (quotedKey) ++j;
      while (j < text.size() && text[j] == ' ')
        ++j;
      if (j >= text.size() || (text[j] != '=' && text[j] != ':')) continue;
      ++j;
      while (j < text.size() && text[j] == ' ')
        ++j;
      out.append(text.substr(i, j - i));
      const bool quotedValue = j < text.size() && text[j] == '"';
      if (quotedValue) {
        ++j;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // value; j may then pass the end, hence the check below.
        while (j < text.size() && text[j] != '"')
          j += text[j] == '\\' ? 2 : 1;
        out.append("\"").append(kMask).append("\"");
        i = j < text.size() ? j + 1 : text.size();
      } else {
        // token=abc&x=1 gives token=[redacted]&x=1, as the delimiter is left for the outer loop.
        while (j < text.size() && text[j] != '&' && text[j] != ',' && text[j] != '}' &&
               text[j] != ' ' && text[j] != '"' && text[j] != '\\') {
          ++j;
        }
        out.append(kMask);
        i = j;
      }
      masked = true;
      break;
    }
    if (!masked) out.push_back(text[i++]);
  }
  return out;
}

}  // namespace game
