#pragma once

#include <string_view>

namespace engine {

// A time span handed to a delayed call, a routine wait or a tween. NaN or an infinity would
// leave the call due never (and still pending) or write NaN into a tween's target, so it is
// taken as 0 with one warning naming `what`.
float CheckedSeconds(float seconds, std::string_view what);

}  // namespace engine
