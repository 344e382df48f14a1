/*
 * Turns SDL events into one input snapshot per frame. Sample drains SDL's queue through
 * HandleEvent, which runs the listeners, then the capture check, then updates state_, with pad
 * events going through HandlePadEvent. Sample then copies state_ out, adds touches for real
 * fingers, the held mouse button and the wheel pinch, and clears what lasts one frame. Levels such
 * as held keys stay in state_ between samples, while the "since sample" bitsets let a press and
 * release inside one frame still reach the game as a tap. One pad is open at a time, and
 * SetWindowSize must match the window for positions to come out right.
 */
#include "engine/gl/SdlInputBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/input/KeyCode.h"

namespace engine::gl {

namespace {

constexpr float kPinchStartSpread = 200.0F;  // pixels between the two pinch fingers
// Keeps the two fingers apart when closing: five steps inwards would give 200 - 2 * 120 = -40,
// which would swap their sides.
constexpr float kPinchMinSpread = 40.0F;

// The range branches add an offset to the first code, so KeyCode must list A to Z, 1 to 9 and F1
// to F12 without gaps and in SDL's order. For example SDL_SCANCODE_C is two past A and gives kA +
// 2.
KeyCode KeyFor(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::kA) + (code - SDL_SCANCODE_A));
  }
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::kAlpha1) + (code - SDL_SCANCODE_1));
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::kF1) + (code - SDL_SCANCODE_F1));
  }
  switch (code) {
    // SDL puts 0 after 9 in its scancodes, so it falls outside the 1 to 9 range above.
    case SDL_SCANCODE_0:
      return KeyCode::kAlpha0;
    case SDL_SCANCODE_SPACE:
      return KeyCode::kSpace;
    // Both enter keys share one code, so the game need not tell them apart.
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return KeyCode::kReturn;
    case SDL_SCANCODE_ESCAPE:
      return KeyCode::kEscape;
    case SDL_SCANCODE_BACKSPACE:
      return KeyCode::kBackspace;
    case SDL_SCANCODE_TAB:
      return KeyCode::kTab;
    case SDL_SCANCODE_DELETE:
      return KeyCode::kDelete;
    case SDL_SCANCODE_INSERT:
      return KeyCode::kInsert;
    case SDL_SCANCODE_HOME:
      return KeyCode::kHome;
    case SDL_SCANCODE_END:
      return KeyCode::kEnd;
    case SDL_SCANCODE_PAGEUP:
      return KeyCode::kPageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return KeyCode::kPageDown;
    case SDL_SCANCODE_UP:
      return KeyCode::kUpArrow;
    case SDL_SCANCODE_DOWN:
      return KeyCode::kDownArrow;
    case SDL_SCANCODE_LEFT:
      return KeyCode::kLeftArrow;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::kRightArrow;
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::kLeftShift;
    case SDL_SCANCODE_RSHIFT:
      return KeyCode::kRightShift;
    case SDL_SCANCODE_LCTRL:
      return KeyCode::kLeftControl;
    case SDL_SCANCODE_RCTRL:
      return KeyCode::kRightControl;
    case SDL_SCANCODE_LALT:
      return KeyCode::kLeftAlt;
    case SDL_SCANCODE_RALT:
      return KeyCode::kRightAlt;
    case SDL_SCANCODE_MINUS:
      return KeyCode::kMinus;
    case SDL_SCANCODE_EQUALS:
      return KeyCode::kEquals;
    case SDL_SCANCODE_COMMA:
      return KeyCode::kComma;
    case SDL_SCANCODE_PERIOD:
      return KeyCode::kPeriod;
    case SDL_SCANCODE_SLASH:
      return KeyCode::kSlash;
    default:
      // HandleEvent drops kNone before it is used as a bit index.
      return KeyCode::kNone;
  }
}

// SDL's left, middle, right (1, 2, 3) to the engine's left, right, middle (0, 1, 2).
int ButtonFor(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      // Other buttons, such as the side ones, have no index; HandleEvent tests for a negative
      // result before casting it to an unsigned one.
      return -1;
  }
}

PadButton PadButtonFor(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::kA;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::kB;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::kX;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::kY;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::kBack;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::kStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return PadButton::kLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return PadButton::kRightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::kLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::kRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::kDpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::kDpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::kDpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::kDpadRight;
    default:
      // kCount stands for "no button" here, and HandlePadEvent leaves before using it as an index.
      return PadButton::kCount;  // the guide button and extras: not read
  }
}

// SDL's axis value as the engine's: sticks −1..1 with up positive, triggers 0..1.
bool PadAxisFor(Uint8 sdlAxis, Sint16 value, PadAxis& axis, float& out) {
  // SDL's range is lopsided: -32768 / 32767 lies just below -1, so the clamp brings it back to
  // exactly -1.
  const float v = std::clamp(static_cast<float>(value) / 32767.0F, -1.0F, 1.0F);
  switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      axis = PadAxis::kLeftX;
      out = v;
      return true;
    case SDL_CONTROLLER_AXIS_LEFTY:
      axis = PadAxis::kLeftY;
      // SDL counts down as positive, so a stick pushed fully up arrives as -32768 and leaves as 1.
      out = -v;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      axis = PadAxis::kRightX;
      out = v;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      axis = PadAxis::kRightY;
      out = -v;
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      axis = PadAxis::kLeftTrigger;
      out = std::max(v, 0.0F);
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      axis = PadAxis::kRightTrigger;
      out = std::max(v, 0.0F);
      return true;
    default:
      // axis and out are left untouched here, so the caller may read them only after true.
      return false;
  }
}

}  // namespace

SdlInputBackend::~SdlInputBackend() {
  // The pad has to be closed while its subsystem is still running, so this comes before the quit.
  ClosePad();
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Calling this again after success does nothing, and after a failure it tries again. padsStarted_
// is set only on success, so the destructor shuts down only what was started here.
bool SdlInputBackend::EnablePads() {
  if (padsStarted_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("Game pads are off: ") + SDL_GetError());
    return false;
  }
  padsStarted_ = true;
  return true;
}

void SdlInputBackend::OpenPad(int deviceIndex) {
  // The first pad opened keeps its place: while pad_ is set, further pads are ignored, and so are
  // joysticks without a controller mapping.
  if (pad_ != nullptr || SDL_IsGameController(deviceIndex) == SDL_FALSE) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (pad == nullptr) {
    Log::Warning(std::string("A game pad could not be opened: ") + SDL_GetError());
    return;
  }
  pad_ = pad;
  // Device indices shift as pads come and go, while the instance id stays with this pad. Button,
  // axis and removal events carry the instance id, so it is what they are matched against.
  padInstance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  const char* name = SDL_GameControllerName(pad);
  state_.pad = PadSample{};
  state_.pad.connected = true;
  // SDL may have no name for a pad, and a std::string must not be built from null.
  state_.pad.name = name != nullptr ? name : "Game pad";
  Log::Info("Game pad connected: " + state_.pad.name);
}

void SdlInputBackend::ClosePad() {
  if (pad_ == nullptr) return;
  // Logged before state_.pad is reset below, since the name is kept there.
  Log::Info("Game pad disconnected: " + state_.pad.name);
  SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
  pad_ = nullptr;
  padInstance_ = -1;
  state_.pad = PadSample{};
  // Forgets presses of the old pad, so they cannot count towards a tap on the next one.
  padPressedSinceSample_.reset();
}

void SdlInputBackend::HandlePadEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      OpenPad(event.cdevice.which);  // a device index here
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (event.cdevice.which != padInstance_) break;
      // Must come before the loop below, because OpenPad refuses while pad_ is set.
      ClosePad();
      // Another pad still plugged in takes over.
      for (int i = 0; i < SDL_NumJoysticks() && pad_ == nullptr; ++i)
        OpenPad(i);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (event.cbutton.which != padInstance_) break;
      const PadButton button = PadButtonFor(event.cbutton.button);
      if (button == PadButton::kCount) break;
      const auto index = static_cast<std::size_t>(button);
      if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        state_.pad.buttons.set(index);
        padPressedSinceSample_.set(index);
        state_.pad.active = true;
      } else {
        // The button went down and up with no sample between, so the level alone would hide it;
        // tapped carries it into the next sample. A button held since an earlier sample has its
        // since-sample bit cleared and gives no tap.
        if (state_.pad.buttons.test(index) && padPressedSinceSample_.test(index)) {
          state_.pad.tapped.set(index);
        }
        state_.pad.buttons.reset(index);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (event.caxis.which != padInstance_) break;
      PadAxis axis{};
      float value = 0.0F;
      if (!PadAxisFor(event.caxis.axis, event.caxis.value, axis, value)) break;
      // The value is stored without a dead zone; the threshold below only decides whether the pad
      // counts as in use.
      state_.pad.axes[static_cast<std::size_t>(axis)] = value;
      // A stick resting a little off centre is not the player reaching for the pad.
      if (std::fabs(value) > kPadStickDeadZone) state_.pad.active = true;
      break;
    }
    default:
      break;
  }
}

void SdlInputBackend::Rumble(float low, float high, int milliseconds) {
  if (pad_ == nullptr) return;
  // Maps a 0 to 1 share onto SDL's 16-bit motor strength, so 0.5 becomes 32768. The clamp comes
  // first because a larger share would wrap round in the cast.
  const auto motor = [](float share) {
    return static_cast<Uint16>(std::lround(std::clamp(share, 0.0F, 1.0F) * 65535.0F));
  };
  // Pads without motors say so with an error; that is not worth a log line every crash.
  SDL_GameControllerRumble(static_cast<SDL_GameController*>(pad_), motor(low), motor(high),
                           static_cast<Uint32>(std::max(milliseconds, 0)));
}

// Listeners run in the order they were added. One must not add another while it is being called,
// since HandleEvent is then iterating over this vector.
void SdlInputBackend::AddListener(Listener listener) {
  listeners_.push_back(std::move(listener));
}

// There is one capture at a time: a new one replaces the last, and an empty function turns
// capturing off.
void SdlInputBackend::SetCapture(std::function<bool(const SDL_Event&)> capture) {
  capture_ = std::move(capture);
}

void SdlInputBackend::SetWindowSize(int windowWidth, int windowHeight, int drawableWidth,
                                    int drawableHeight) {
  // A size of zero is raised to 1, so ToPixels never divides by zero.
  windowWidth_ = std::max(windowWidth, 1);
  windowHeight_ = std::max(windowHeight, 1);
  drawableWidth_ = std::max(drawableWidth, 1);
  drawableHeight_ = std::max(drawableHeight, 1);
  Screen& screen = Platform::screen();
  screen.width = drawableWidth_;
  screen.height = drawableHeight_;
}

// Scales window units to drawable pixels and flips y, since SDL counts from the top. With a 1280 ×
// 720 window and a 2560 × 1440 drawable, (100, 50) becomes (200, 1440 - 100) = (200, 1340).
Vector2 SdlInputBackend::ToPixels(int windowX, int windowY) const {
  const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
  const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
  return {static_cast<float>(windowX) * sx,
          static_cast<float>(drawableHeight_) - static_cast<float>(windowY) * sy};
}

int SdlInputBackend::FingerSlot(std::int64_t sdlFinger) {
  // The lowest id no finger down holds, as phones number their touches.
  int id = 0;
  // With ids 0 and 2 held, the search finds 0 taken, stops at 1 and returns it.
  for (bool taken = true; taken; ++id) {
    taken = std::any_of(fingers_.begin(), fingers_.end(),
                        [id](const auto& entry) { return entry.second.id == id; });
    if (!taken) break;
  }
  // The entry is created only after the search, because its default id of 0 would otherwise make 0
  // look taken.
  fingers_[sdlFinger].id = id;
  return id;
}

// Clears held keys and buttons without setting tapped bits, so losing the focus does not read as a
// press. Fingers are listed as canceled, so the next sample tells them apart from ones that were
// lifted. Pad axes and the pad's connection stay as they are.
void SdlInputBackend::ReleaseEverything() {
  state_.keys.reset();
  state_.mouseButtons.reset();
  state_.pad.buttons.reset();
  mouseTouchDown_ = false;
  for (const auto& [sdlId, finger] : fingers_)
    state_.canceledFingers.push_back(finger.id);
  fingers_.clear();
}

void SdlInputBackend::HandleEvent(const SDL_Event& event) {
  for (const Listener& listener : listeners_)
    listener(event);
  // Only the kinds listed below are offered to capture_; pad, window and quit events go past it,
  // and listeners have already seen everything.
  const bool release =
      event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP || event.type == SDL_FINGERUP;
  const bool pointerOrKey = event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
                            event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL ||
                            event.type == SDL_FINGERDOWN || event.type == SDL_TEXTINPUT;
  if (!release && pointerOrKey && capture_ && capture_(event)) return;
  HandlePadEvent(event);
  switch (event.type) {
    case SDL_QUIT:
      quitRequested_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat must not count as a new press: it would set the since-sample bit on a key held
      // for many frames, and its release would then look like a tap.
      if (event.key.repeat != 0) break;
      const KeyCode key = KeyFor(event.key.keysym.scancode);
      if (key == KeyCode::kNone) break;
      const auto index = static_cast<std::size_t>(key);
      if (event.type == SDL_KEYDOWN) {
        state_.keys.set(index);
      } else {
        // Released before any sample saw it held: a tap, so the frame still sees it.
        if (state_.keys.test(index) && pressedSinceSample_.test(index))
          state_.keysTapped.set(index);
        state_.keys.reset(index);
      }
      if (event.type == SDL_KEYDOWN) pressedSinceSample_.set(index);
      break;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger, already reported
      state_.mousePosition = ToPixels(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const int button = ButtonFor(event.button.button);
      if (button < 0) break;
      state_.mousePosition = ToPixels(event.button.x, event.button.y);
      const auto index = static_cast<std::size_t>(button);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        state_.mouseButtons.set(index);
        buttonsPressedSinceSample_.set(index);
      } else {
        if (state_.mouseButtons.test(index) && buttonsPressedSinceSample_.test(index)) {
          state_.mouseButtonsTapped.set(index);
        }
        state_.mouseButtons.reset(index);
      }
      if (button == 0) mouseTouchDown_ = event.type == SDL_MOUSEBUTTONDOWN;
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A flipped wheel reports its values with the opposite sign, so this turns them back to the
      // usual direction.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0F : 1.0F;
      const Vector2 delta{event.wheel.preciseX * flip, event.wheel.preciseY * flip};
      state_.scrollDelta += delta;
      if (wheelAsPinch && delta.y != 0.0F) {
        // The centre is fixed when a pinch begins, so moving the mouse during it does not drag the
        // fingers along.
        if (pinch_.stage == 0 && pinch_.steps == 0.0F) pinch_.centre = state_.mousePosition;
        pinch_.steps += delta.y;
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION: {
      // SDL gives finger positions as 0 to 1 from the top left. At 1280 × 720, (0.25, 0.25)
      // becomes (320, 540) from the bottom left.
      const Vector2 position{event.tfinger.x * static_cast<float>(drawableWidth_),
                             (1.0F - event.tfinger.y) * static_cast<float>(drawableHeight_)};
      auto it = fingers_.find(event.tfinger.fingerId);
      // A motion can also arrive for an unknown finger, for instance one still down after
      // ReleaseEverything cleared the map; it then starts as a new touch.
      if (it == fingers_.end()) {
        FingerSlot(event.tfinger.fingerId);
        it = fingers_.find(event.tfinger.fingerId);
      }
      it->second.position = position;
      it->second.lifted = false;
      break;
    }
    case SDL_FINGERUP: {
      auto it = fingers_.find(event.tfinger.fingerId);
      if (it == fingers_.end()) break;
      // The game has seen this finger, so its absence from the next sample is enough to show the
      // lift.
      if (it->second.reported) {
        fingers_.erase(it);
      } else {
        it->second.lifted = true;  // a tap inside one frame still shows for that frame
      }
      break;
    }
    case SDL_TEXTINPUT:
      // Appended, as several text events can arrive before one sample.
      state_.text += event.text.text;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SDL_Window* window = SDL_GetWindowFromID(event.window.windowID);
        // The window size stands in for the drawable size when the window cannot be found.
        int dw = event.window.data1;
        int dh = event.window.data2;
        if (window != nullptr) SDL_GL_GetDrawableSize(window, &dw, &dh);
        SetWindowSize(event.window.data1, event.window.data2, dw, dh);
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys let go while another window has the focus never send their release here.
        ReleaseEverything();
      } else if (event.window.event == SDL_WINDOWEVENT_ENTER ||
                 event.window.event == SDL_WINDOWEVENT_LEAVE) {
        // A pointer outside the window hovers nothing.
        state_.mousePresent = event.window.event == SDL_WINDOWEVENT_ENTER;
      } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        quitRequested_ = true;
      }
      break;
    default:
      break;
  }
}

// Plays the wheel as a pinch over three samples, one stage each. Two steps give fingers 200 pixels
// apart, then 200 + 2 * 48 = 296 apart, then none. Steps that arrive before the second sample join
// the same move; later ones wait for the next pinch.
void SdlInputBackend::AddPinch(InputSample& sample) {
  const Vector2 axis{0.5F, 0.0F};
  switch (pinch_.stage) {
    case 0:
      if (pinch_.steps == 0.0F) return;
      pinch_.spread = kPinchStartSpread;
      pinch_.stage = 1;
      break;
    case 1: {
      const float sign = pinch_.steps > 0.0F ? 1.0F : -1.0F;
      // A fine wheel can report a fraction of a step; 0.25 would move each finger only 6 pixels,
      // so the move is raised to a full step of 24.
      const float move = std::max(std::fabs(pinch_.steps) * kPinchStepPixels, kPinchStepPixels);
      pinch_.spread = std::max(pinch_.spread + 2.0F * sign * move, kPinchMinSpread);
      pinch_.steps = 0.0F;
      pinch_.stage = 2;
      break;
    }
    default:
      pinch_.stage = 0;  // lifted this frame; a further turn starts a new pinch
      return;
  }
  // The axis is half a unit long, so each finger sits half the spread from the centre: 100 pixels
  // either side at the start.
  sample.touches.push_back(
      {kPinchFingerA, pinch_.centre - axis * pinch_.spread, TouchType::kMouse});
  sample.touches.push_back(
      {kPinchFingerB, pinch_.centre + axis * pinch_.spread, TouchType::kMouse});
}

void SdlInputBackend::Sample(InputSample& sample, std::int64_t /*frame*/) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0)
    HandleEvent(event);

  // The touches below go into the copy and not into state_, so each frame builds its list afresh.
  sample = state_;
  for (auto& [sdlId, finger] : fingers_) {
    sample.touches.push_back({finger.id, finger.position});
    finger.reported = true;
  }
  // Runs after the loop above, so a finger that came and went within the frame has been shown once
  // before it is dropped.
  std::erase_if(fingers_, [](const auto& entry) { return entry.second.lifted; });
  // The held left button is a finger too; the UI then follows it as a touch only, so a click
  // is not counted twice (once for the mouse, once for the finger).
  if (mouseAsTouch && mouseTouchDown_ && state_.mouseButtons.test(0)) {
    sample.touches.push_back({kMouseFingerId, state_.mousePosition, TouchType::kMouse});
    // Changed in the copy only, so state_ still knows whether the pointer is in the window once
    // the button is up.
    sample.mousePresent = false;
  }
  if (wheelAsPinch) AddPinch(sample);

  // What belongs to one frame is cleared only after the copy was taken. Held keys and buttons,
  // stick positions and the mouse position stay, because SDL reports only their changes.
  state_.keysTapped.reset();
  state_.mouseButtonsTapped.reset();
  state_.pad.tapped.reset();
  state_.pad.active = false;
  padPressedSinceSample_.reset();
  state_.scrollDelta = Vector2::Zero();
  state_.canceledFingers.clear();
  state_.text.clear();
  pressedSinceSample_.reset();
  buttonsPressedSinceSample_.reset();
}

}  // namespace engine::gl
