#pragma once

#include <cstddef>

namespace engine {

// Which of the player's volume sliders a source follows (the master volume covers both).
enum class AudioGroup {
  kEffects,  // engines, crashes, clicks, sirens
  kMusic,    // menu tracks and the drive's music
  kCount,    // number of groups, not a group
};

inline constexpr std::size_t kAudioGroupCount = static_cast<std::size_t>(AudioGroup::kCount);

}  // namespace engine
