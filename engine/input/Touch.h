#pragma once

#include "engine/core/math/Vector2.h"

namespace engine {

enum class TouchPhase {
  kBegan,       // the finger went down this frame
  kMoved,       // it moved since the last frame
  kStationary,  // it is down and did not move
  kEnded,       // it lifted this frame (reported for that one frame)
  kCanceled,    // the system took it away (reported for that one frame)
};

// What made a touch: a finger on a touch screen, or the desktop's mouse (a held button, the
// wheel's pinch) standing in for one.
enum class TouchType {
  kDirect,
  kMouse,
};

// One finger on the screen this frame. Positions are screen pixels from the bottom left.
struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels
  Vector2 deltaPosition;  // pixels moved since the last frame
  TouchPhase phase = TouchPhase::kBegan;
  TouchType type = TouchType::kDirect;
};

}  // namespace engine
