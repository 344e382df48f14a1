#pragma once

#include <string>
#include <string_view>

namespace engine {

// Code points in UTF-8 text (continuation bytes are not counted).
int Utf8Length(std::string_view text);
// Removes the last code point; nothing happens to empty text.
void Utf8PopBack(std::string& text);
// The first `codePoints` code points of the text.
std::string_view Utf8Prefix(std::string_view text, int codePoints);
// Appends one code point in 1 to 4 bytes. Surrogate values are written as their own 3-byte
// form rather than refused; callers that must not produce them check first.
void Utf8Append(std::string& out, char32_t codePoint);

}  // namespace engine
