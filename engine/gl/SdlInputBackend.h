#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputSample.h"
#include "engine/input/KeyCode.h"

union SDL_Event;

namespace engine::gl {

// The desktop's input: drains SDL's event queue at the start of each frame (when the input
// module samples) and turns the events into the engine's sample. Keys by scancode, so WASD sit
// where they are on any layout; mouse buttons and position; SDL fingers as touches; the left
// mouse button held as a touch too, so drags work as on a phone; the wheel as a two-finger
// pinch; typed text; the first game pad plugged in, through SDL's game-controller mapping, so
// any pad SDL knows reads as a standard one (plugged in and out while the game runs). A
// resized window updates Platform::screen().
class SdlInputBackend final : public InputBackend {
 public:
  SdlInputBackend() = default;
  ~SdlInputBackend() override;  // closes the pad and the subsystem EnablePads started
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  // Finger ids of the touches the mouse and the wheel stand in for; real fingers count from 0.
  static constexpr int kMouseFingerId = 100;
  static constexpr int kPinchFingerA = 101;
  static constexpr int kPinchFingerB = 102;
  // Finger spread per wheel step: past the UI's drag threshold, so a pinch never clicks.
  static constexpr float kPinchStepPixels = 24.0F;

  using Listener = std::function<void(const SDL_Event&)>;

  // Sees every event before the game does (the debug overlay, window hot keys).
  void AddListener(Listener listener);
  // Asked before a press, motion, wheel or typed text reaches the game: true keeps it from the
  // game (the debug overlay's windows under the pointer or holding the keyboard). Releases
  // always pass, so nothing stays held.
  void SetCapture(std::function<bool(const SDL_Event&)> capture);
  // Window and drawable size in pixels (they differ on high-density screens); mouse and finger
  // positions are given in drawable pixels from the bottom left.
  void SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  bool mouseAsTouch = true;
  bool wheelAsPinch = true;

  // Starts SDL's game-controller subsystem; pads present now arrive as device events on the
  // next sample. False (logged) when SDL cannot, and the game plays on without pads.
  bool EnablePads();
  bool padOpen() const { return pad_ != nullptr; }

  // The window was closed or the system asked the game to quit.
  bool quitRequested() const { return quitRequested_; }

  // Handles one event (Sample drains SDL's queue through this).
  void HandleEvent(const SDL_Event& event);
  void Sample(InputSample& sample, std::int64_t frame) override;
  void Rumble(float low, float high, int milliseconds) override;

 private:
  struct Finger {
    int id = 0;
    Vector2 position;
    bool reported = false;  // a sample has shown it down
    bool lifted = false;    // went up before any sample showed it: shown once, then dropped
  };
  // A wheel turn played as two fingers: down, spread (or closed), lifted, one frame each.
  struct Pinch {
    Vector2 centre;
    float steps = 0.0F;  // wheel steps still to play, positive spreads
    int stage = 0;       // 0 idle, 1 fingers down, 2 moved
    float spread = 0.0F;
  };

  Vector2 ToPixels(int windowX, int windowY) const;
  int FingerSlot(std::int64_t sdlFinger);
  void ReleaseEverything();
  void AddPinch(InputSample& sample);
  void OpenPad(int deviceIndex);
  void ClosePad();
  void HandlePadEvent(const SDL_Event& event);

  std::vector<Listener> listeners_;
  std::function<bool(const SDL_Event&)> capture_;
  InputSample state_;
  std::bitset<kKeyCodeCount> pressedSinceSample_;
  std::bitset<kMouseButtonCount> buttonsPressedSinceSample_;
  std::map<std::int64_t, Finger> fingers_;  // by SDL finger id
  bool mouseTouchDown_ = false;
  Pinch pinch_;
  int windowWidth_ = 1280;
  int windowHeight_ = 720;
  int drawableWidth_ = 1280;
  int drawableHeight_ = 720;
  bool quitRequested_ = false;
  void* pad_ = nullptr;            // SDL_GameController, owned; closed with ClosePad
  std::int32_t padInstance_ = -1;  // SDL's joystick instance id of pad_
  std::bitset<kPadButtonCount> padPressedSinceSample_;
  bool padsStarted_ = false;  // EnablePads started the subsystem
};

}  // namespace engine::gl
