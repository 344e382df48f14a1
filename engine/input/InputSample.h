#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

// A finger the backend reports as down.
struct RawTouch {
  int fingerId = 0;
  Vector2 position;  // pixels from the bottom left
  TouchType type = TouchType::kDirect;
};

// What a backend reports at the start of a frame. The input module turns the difference to the
// previous sample into down/up events, touch phases and deltas.
struct InputSample {
  std::bitset<kKeyCodeCount> keys;  // held now
  // Pressed and released again since the last sample, so a quick tap is not lost.
  std::bitset<kKeyCodeCount> keysTapped;
  Vector2 mousePosition;  // pixels from the bottom left
  std::bitset<kMouseButtonCount> mouseButtons;
  std::bitset<kMouseButtonCount> mouseButtonsTapped;
  Vector2 scrollDelta;  // wheel steps since the last sample (y up)
  bool mousePresent = true;
  std::vector<RawTouch> touches;  // fingers down now
  // Fingers that went down and lifted again since the last sample (where they lifted), so a
  // tap shorter than a frame is not lost.
  std::vector<RawTouch> touchesTapped;
  std::vector<int> canceledFingers;  // fingers the system took away since the last sample
  std::string text;                  // UTF-8 typed since the last sample
  PadSample pad;                     // the game pad, when one is plugged in
};

}  // namespace engine
