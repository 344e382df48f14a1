#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/math/Vector2.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputSample.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class ScriptedInputBackend;

// Samples the backend at the start of every frame and keeps this frame's view of the keys,
// mouse and touches. Starts with a scripted backend, so headless runs need no set-up.
class InputModule final : public EngineModule {
 public:
  InputModule();

  void SetBackend(std::unique_ptr<InputBackend> backend);
  // Hands the backend over (to be wrapped) and falls back to a scripted one meanwhile.
  std::unique_ptr<InputBackend> TakeBackend();
  InputBackend& backend() const { return *backend_; }
  // The scripted backend; throws std::logic_error when another one is plugged in.
  ScriptedInputBackend& scripted() const;

  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const;
  bool anyKeyDown() const;

  Vector2 mousePosition() const { return current_.mousePosition; }
  Vector2 mouseDelta() const { return mouseDelta_; }
  Vector2 mouseScrollDelta() const { return current_.scrollDelta; }
  bool mousePresent() const { return current_.mousePresent; }
  // Buttons 0 (left), 1 (right), 2 (middle); others throw std::out_of_range.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;

  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Throws std::out_of_range outside 0..touchCount-1.
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }

  const std::string& inputString() const { return current_.text; }
  // What the backend reported at this frame's start (replays record it).
  const InputSample& currentSample() const { return current_; }

  // The game pad (the first one plugged in). Buttons and axes read as released without one.
  bool padConnected() const { return current_.pad.connected; }
  const std::string& padName() const { return current_.pad.name; }
  bool GetPadButton(PadButton button) const;
  bool GetPadButtonDown(PadButton button) const;
  bool GetPadButtonUp(PadButton button) const;
  // Sticks with the dead zone taken out (and the rest rescaled to 0..1), triggers as given.
  float GetPadAxis(PadAxis axis) const;
  // The pad was the last thing the player touched (the HUD's key help follows it); a key,
  // click or touch hands it back to the keyboard, unplugging the pad too.
  bool usingPad() const { return usingPad_; }
  // Forwards to the backend's pad (see InputBackend::Rumble).
  void Rumble(float low, float high, int milliseconds);

  // "Horizontal" (A/D, arrows), "Vertical" (S/W, arrows), "Mouse X", "Mouse Y" and
  // "Mouse ScrollWheel". The keyboard axes ease towards the keys at 3 units a second and snap
  // to 0 on reversal; the raw form jumps. An unknown name throws std::invalid_argument.
  float GetAxis(std::string_view name);
  float GetAxisRaw(std::string_view name) const;

  void OnFrameStart() override;

 private:
  struct SmoothedAxis {
    float value = 0.0F;
    double lastTime = 0.0;  // unscaled seconds of the last update
  };

  void BuildTouches(const InputSample& previous);

  std::unique_ptr<InputBackend> backend_;
  InputSample current_;
  std::bitset<kKeyCodeCount> keysDown_;
  std::bitset<kKeyCodeCount> keysUp_;
  std::bitset<kMouseButtonCount> buttonsDown_;
  std::bitset<kMouseButtonCount> buttonsUp_;
  Vector2 mouseDelta_;
  std::bitset<kPadButtonCount> padDown_;
  std::bitset<kPadButtonCount> padUp_;
  bool usingPad_ = false;
  std::vector<Touch> touches_;
  std::vector<RawTouch> tapsToEnd_;     // fingers tapped within the last frame, to end this frame
  std::array<SmoothedAxis, 2> axes_{};  // horizontal, vertical
};

}  // namespace engine
