#pragma once

#include <string_view>

#include "engine/core/math/Vector2.h"
#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class ScriptedInputBackend;

// This frame's input of the current engine (see InputModule). Positions are screen pixels from
// the bottom left.
class Input {
 public:
  static bool GetKey(KeyCode key);      // held
  static bool GetKeyDown(KeyCode key);  // went down this frame
  static bool GetKeyUp(KeyCode key);    // went up this frame
  static bool anyKey();
  static bool anyKeyDown();
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);

  static Vector2 mousePosition();
  static Vector2 mouseScrollDelta();
  static bool mousePresent();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  static int touchCount();
  static Touch GetTouch(int index);

  // The game pad (see InputModule).
  static bool padConnected();
  static bool GetPadButton(PadButton button);
  static bool GetPadButtonDown(PadButton button);
  static bool GetPadButtonUp(PadButton button);
  static float GetPadAxis(PadAxis axis);
  static bool usingPad();
  static void Rumble(float low, float high, int milliseconds);

  // UTF-8 text typed since the last frame.
  static std::string_view inputString();

  // The scripted backend (tests, headless demo); throws when another one is plugged in.
  static ScriptedInputBackend& Script();
};

}  // namespace engine
