#pragma once

#include <string>
#include <string_view>

namespace game {

// Lower-cases UTF-8 text: ASCII, the Latin-1 and Latin Extended-A letters, Greek and Cyrillic
// capitals; other code points (and invalid bytes) are copied unchanged.
std::string ToLowerText(std::string_view text);

}  // namespace game
