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

  // A game pad plugged in and out; pressing or moving a pad that is not plugged in throws
  // std::logic_error, as no real pad could.
  void ConnectPad(std::string name = "Scripted pad");
  void DisconnectPad();
  void PressPadButton(PadButton button);
  void ReleasePadButton(PadButton button);
  void TapPadButton(PadButton button);
  // Raw stick or trigger position (sticks −1..1, triggers 0..1).
  void SetPadAxis(PadAxis axis, float value);

  // The last rumble the game asked for (all 0 before any).
  struct RumbleRequest {
    float low = 0.0F;
    float high = 0.0F;
    int milliseconds = 0;
    std::int64_t frame = 0;  // the frame last sampled when it was asked for
  };
  const RumbleRequest& lastRumble() const { return lastRumble_; }
  int rumbleCount() const { return rumbleCount_; }
  void Rumble(float low, float high, int milliseconds) override;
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

  std::size_t PadIndex(PadButton button) const;

  InputSample state_;
  std::vector<int> downSinceSample_;  // fingers that went down since the last sample
  std::vector<Scheduled> script_;
  RumbleRequest lastRumble_;
  int rumbleCount_ = 0;
  std::int64_t lastFrame_ = 0;
};

}  // namespace engine
