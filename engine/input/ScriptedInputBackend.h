#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputSample.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

// Input driven by code: tests and the headless demo press keys, move the mouse and touch the
// screen between frames, or queue actions for a given frame.
class ScriptedInputBackend final : public InputBackend {
 public:
  using Action = std::function<void(ScriptedInputBackend&)>;

  void PressKey(KeyCode key);
  void ReleaseKey(KeyCode key);
  // Down and up again before the next frame: seen as down and up in the same frame.
  void TapKey(KeyCode key);

  void SetMousePosition(Vector2 position);
  void PressMouseButton(int button);
  void ReleaseMouseButton(int button);
  void ClickMouseButton(int button);
  void Scroll(Vector2 delta);
  void SetMousePresent(bool present);

  // A finger going down (or moving, if it is already down); `type` kMouse plays the desktop's
  // mouse standing in for a finger.
  void TouchDown(int fingerId, Vector2 position, TouchType type = TouchType::kDirect);
  // Throws std::invalid_argument for a finger that is not down.
  void TouchMove(int fingerId, Vector2 position);
  // Lifting a finger that went down since the last frame makes a tap: seen as began in the
  // next frame and ended in the one after.
  void TouchUp(int fingerId);
  // The system takes the finger away; one that went down since the last frame is never seen.
  void CancelTouch(int fingerId);

  void TypeText(std::string_view utf8);
  // Lets go of every key, button and finger.
  void ReleaseAll();

  // Runs `action` just before the given frame samples input (frame numbers count from 1).
  void At(std::int64_t frame, Action action);

  void Sample(InputSample& sample, std::int64_t frame) override;

 private:
  struct Scheduled {
    std::int64_t frame = 0;
    Action action;
    bool done = false;
  };

  InputSample state_;
  std::vector<int> downSinceSample_;  // fingers that went down since the last sample
  std::vector<Scheduled> script_;
};

}  // namespace engine
