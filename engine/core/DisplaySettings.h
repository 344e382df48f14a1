#pragma once

#include <cstdint>

namespace engine {

enum class WindowMode {
  kWindowed,
  kBorderless,  // the desktop's size, no frame, no display mode change
  kFullscreen,  // the display switched to the chosen resolution
};

// How the player wants the game shown. The options write it; the desktop window follows it
// on the next frame (headless runs keep it only).
struct DisplaySettings {
  WindowMode mode = WindowMode::kWindowed;
  int width = 1280;  // pixels, of the window or the fullscreen display mode
  int height = 720;
  bool vsync = true;
  int frameCap = 0;  // frames per second at most; 0 = the display's refresh rate

  bool operator==(const DisplaySettings&) const = default;

  // The process's wanted settings, and a counter that moves each time they are changed, so
  // the window can tell a new wish from one it has applied.
  static DisplaySettings& Current();
  static std::uint64_t& revision();
  // Stores `settings` as the wish and moves the revision on.
  static void Request(const DisplaySettings& settings);
};

}  // namespace engine
