/*
 * Turns the backend's raw state into per-frame input. OnFrameStart keeps the last sample as
 * `previous`, has the backend fill a new one, and derives down/up bits, the mouse delta, touch
 * phases and pad use from the difference. The queries then read those results until the next frame
 * start, so they agree with each other within a frame. GetAxis is the exception: it carries its
 * own smoothed state, which advances when it is read.
 */
#include "engine/input/InputModule.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Time.h"
#include "engine/core/math/MathUtil.h"
#include "engine/input/ScriptedInputBackend.h"

namespace engine {
namespace {

// At 3 units a second a held direction takes a third of a second to go from 0 to 1.
constexpr float kAxisSensitivity = 3.0F;  // units per second towards a held direction
constexpr float kAxisGravity = 3.0F;      // units per second back to rest
constexpr float kMouseAxisScale = 0.1F;   // axis units per pixel of mouse movement

// An unknown key maps to slot 0, which OnFrameStart clears in all three key sets, so it reads as
// not pressed instead of making bitset::test throw.
std::size_t KeyIndex(KeyCode key) {
  const auto index = static_cast<std::size_t>(key);
  return index < kKeyCodeCount ? index : 0;
}

std::size_t ButtonIndex(int button) {
  if (button < 0 || button >= kMouseButtonCount) {
    throw std::out_of_range("Mouse button " + std::to_string(button) + " outside 0..2");
  }
  return static_cast<std::size_t>(button);
}

// Null when the finger is not in the list. The pointer goes into the vector, so it holds only
// while that vector is unchanged.
const RawTouch* FindFinger(const std::vector<RawTouch>& touches, int fingerId) {
  for (const RawTouch& t : touches) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

}  // namespace

InputModule::InputModule() : backend_(std::make_unique<ScriptedInputBackend>()) {}

// Null is refused because OnFrameStart and Rumble use backend_ unchecked. The current sample
// stays, so the next frame compares the new backend with the old one's last state: a key held only
// in the old one reads as going up.
void InputModule::SetBackend(std::unique_ptr<InputBackend> backend) {
  if (!backend) throw std::invalid_argument("SetBackend: no backend");
  backend_ = std::move(backend);
}

std::unique_ptr<InputBackend> InputModule::TakeBackend() {
  std::unique_ptr<InputBackend> taken = std::move(backend_);
  backend_ = std::make_unique<ScriptedInputBackend>();
  return taken;
}

ScriptedInputBackend& InputModule::scripted() const {
  auto* scripted = dynamic_cast<ScriptedInputBackend*>(backend_.get());
  if (scripted == nullptr) throw std::logic_error("The input backend is not the scripted one");
  return *scripted;
}

// Everything below compares two samples, so the old one is moved out before current_ is reset; the
// backend expects a cleared sample to fill.
void InputModule::OnFrameStart() {
  const InputSample previous = std::move(current_);
  current_ = InputSample{};
  backend_->Sample(current_, Time::frameCount() + 1);

  const auto& held = current_.keys;
  // A key up in both samples but tapped in between gets both its down and up bit this frame, while
  // GetKey stays false.
  keysDown_ = current_.keysTapped | (held & ~previous.keys);
  keysUp_ = current_.keysTapped | (~held & previous.keys);
  // Slot 0 stands for no key. It is cleared in the held keys too, or anyKey would count it and the
  // next frame would see it released.
  keysDown_.reset(0);
  keysUp_.reset(0);
  current_.keys.reset(0);
  buttonsDown_ = current_.mouseButtonsTapped | (current_.mouseButtons & ~previous.mouseButtons);
  buttonsUp_ = current_.mouseButtonsTapped | (~current_.mouseButtons & previous.mouseButtons);
  mouseDelta_ = current_.mousePosition - previous.mousePosition;
  BuildTouches(previous);

  const PadSample& pad = current_.pad;
  padDown_ = pad.tapped | (pad.buttons & ~previous.pad.buttons);
  padUp_ = pad.tapped | (~pad.buttons & previous.pad.buttons);
  // Only new presses count here, not keys still held, so a pad can take over while a key is down.
  // When both sides act in one frame the keyboard or pointer wins; when neither does, usingPad_
  // keeps its value.
  const bool keyboardOrPointer = keysDown_.any() || buttonsDown_.any() ||
                                 mouseDelta_ != Vector2::Zero() || !current_.touches.empty();
  if (!pad.connected || keyboardOrPointer) {
    usingPad_ = false;
  } else if (pad.active || padDown_.any()) {
    usingPad_ = true;
  }
}

bool InputModule::GetPadButton(PadButton button) const {
  const auto index = static_cast<std::size_t>(button);
  return index < kPadButtonCount && current_.pad.buttons.test(index);
}
bool InputModule::GetPadButtonDown(PadButton button) const {
  const auto index = static_cast<std::size_t>(button);
  return index < kPadButtonCount && padDown_.test(index);
}
bool InputModule::GetPadButtonUp(PadButton button) const {
  const auto index = static_cast<std::size_t>(button);
  return index < kPadButtonCount && padUp_.test(index);
}

// The range past the dead zone is stretched to start at 0, so the value does not jump at the edge:
// 0.15 gives 0, 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and -0.575 gives -0.5. Triggers are only
// clamped.
float InputModule::GetPadAxis(PadAxis axis) const {
  const auto index = static_cast<std::size_t>(axis);
  if (index >= kPadAxisCount || !current_.pad.connected) return 0.0F;
  const float raw = current_.pad.axes[index];
  // Has to come before the clamp, which would let a NaN through to game code.
  if (!std::isfinite(raw)) return 0.0F;
  if (axis == PadAxis::kLeftTrigger || axis == PadAxis::kRightTrigger) {
    return std::clamp(raw, 0.0F, 1.0F);
  }
  const float size = std::fabs(raw);
  if (size <= kPadStickDeadZone) return 0.0F;
  const float scaled = std::min((size - kPadStickDeadZone) / (1.0F - kPadStickDeadZone), 1.0F);
  return raw < 0.0F ? -scaled : scaled;
}

// Brings the values into the range the backend interface names; a negative duration becomes 0.
void InputModule::Rumble(float low, float high, int milliseconds) {
  backend_->Rumble(std::clamp(low, 0.0F, 1.0F), std::clamp(high, 0.0F, 1.0F),
                   std::max(milliseconds, 0));
}

// Rebuilds touches_ in four steps: fingers down now, fingers lifted, last frame's taps ending, new
// taps beginning. A finger id can appear twice, for example when a tap ends in the same frame that
// finger is down again.
void InputModule::BuildTouches(const InputSample& previous) {
  touches_.clear();
  for (const RawTouch& now : current_.touches) {
    // Fingers are matched by id alone, so one lifted and put back between two samples carries on
    // as the same touch.
    const RawTouch* before = FindFinger(previous.touches, now.fingerId);
    Touch touch{now.fingerId, now.position, Vector2::Zero(), TouchPhase::kBegan, now.type};
    if (before != nullptr) {
      touch.deltaPosition = now.position - before->position;
      touch.phase =
          touch.deltaPosition == Vector2::Zero() ? TouchPhase::kStationary : TouchPhase::kMoved;
    }
    touches_.push_back(touch);
  }
  // Lifted fingers stay one frame, at their last position, so the UI sees the release.
  for (const RawTouch& before : previous.touches) {
    if (FindFinger(current_.touches, before.fingerId) != nullptr) continue;
    const bool canceled =
        std::find(current_.canceledFingers.begin(), current_.canceledFingers.end(),
                  before.fingerId) != current_.canceledFingers.end();
    touches_.push_back({before.fingerId, before.position, Vector2::Zero(),
                        canceled ? TouchPhase::kCanceled : TouchPhase::kEnded, before.type});
  }
  // A finger that went down and up within one frame began in the last one; it ends now.
  for (const RawTouch& tap : tapsToEnd_) {
    touches_.push_back({tap.fingerId, tap.position, Vector2::Zero(), TouchPhase::kEnded, tap.type});
  }
  // Cleared before the new taps are stored: a tap sampled in frame 10 begins in frame 10 and ends
  // in frame 11, then is forgotten.
  tapsToEnd_.clear();
  // One tapped since the last sample begins now, so game code sees both its phases. A finger
  // that is down again by now already begins as a held one.
  for (const RawTouch& tap : current_.touchesTapped) {
    if (FindFinger(current_.touches, tap.fingerId) != nullptr) continue;
    touches_.push_back({tap.fingerId, tap.position, Vector2::Zero(), TouchPhase::kBegan, tap.type});
    tapsToEnd_.push_back(tap);
  }
}

bool InputModule::GetKey(KeyCode key) const {
  return current_.keys.test(KeyIndex(key));
}
bool InputModule::GetKeyDown(KeyCode key) const {
  return keysDown_.test(KeyIndex(key));
}
bool InputModule::GetKeyUp(KeyCode key) const {
  return keysUp_.test(KeyIndex(key));
}
bool InputModule::anyKey() const {
  return current_.keys.any() || current_.mouseButtons.any();
}
bool InputModule::anyKeyDown() const {
  return keysDown_.any() || buttonsDown_.any();
}

bool InputModule::GetMouseButton(int button) const {
  return current_.mouseButtons.test(ButtonIndex(button));
}
bool InputModule::GetMouseButtonDown(int button) const {
  return buttonsDown_.test(ButtonIndex(button));
}
bool InputModule::GetMouseButtonUp(int button) const {
  return buttonsUp_.test(ButtonIndex(button));
}

// With no touches every index throws. The reference is good until the next frame start rebuilds
// the list.
const Touch& InputModule::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    throw std::out_of_range("GetTouch: index " + std::to_string(index) + " outside 0.." +
                            std::to_string(touchCount() - 1));
  }
  return touches_[static_cast<std::size_t>(index)];
}

float InputModule::GetAxisRaw(std::string_view name) const {
  // Opposite keys cancel: A and D together give 1 - 1 = 0. The keys are fixed here and do not
  // follow KeyBindings.
  const auto pair = [this](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
    const float pos = GetKey(pos1) || GetKey(pos2) ? 1.0F : 0.0F;
    const float neg = GetKey(neg1) || GetKey(neg2) ? 1.0F : 0.0F;
    return pos - neg;
  };
  if (name == "Horizontal") {
    return pair(KeyCode::kA, KeyCode::kLeftArrow, KeyCode::kD, KeyCode::kRightArrow);
  }
  if (name == "Vertical") {
    return pair(KeyCode::kS, KeyCode::kDownArrow, KeyCode::kW, KeyCode::kUpArrow);
  }
  // Already a per-frame distance, so it must not be multiplied by frame time: 20 pixels give 2.0.
  if (name == "Mouse X") return mouseDelta_.x * kMouseAxisScale;
  if (name == "Mouse Y") return mouseDelta_.y * kMouseAxisScale;
  if (name == "Mouse ScrollWheel") return current_.scrollDelta.y * kMouseAxisScale;
  throw std::invalid_argument("Input axis '" + std::string(name) + "' is not set up");
}

// Only the two keyboard axes are eased; the others return their raw value. Unknown names never get
// past GetAxisRaw, which throws.
float InputModule::GetAxis(std::string_view name) {
  const float raw = GetAxisRaw(name);
  const bool horizontal = name == "Horizontal";
  if (!horizontal && name != "Vertical") return raw;
  SmoothedAxis& axis = axes_[horizontal ? 0 : 1];
  // Eased over the real time since this axis was last read, so reading it rarely is still right.
  const double now = Time::unscaledTimeAsDouble();
  // Never negative, so a clock that steps back cannot push the value away from its target.
  const auto dt = static_cast<float>(std::max(0.0, now - axis.lastTime));
  axis.lastTime = now;
  // From 0.6 with the opposite key held, the product is -0.6, so the value drops to 0 and then
  // moves to -0.3 if 0.1 seconds have passed.
  if (raw != 0.0F && axis.value * raw < 0.0F) axis.value = 0.0F;  // reversing snaps through 0
  const float rate = raw != 0.0F ? kAxisSensitivity : kAxisGravity;
  axis.value = MoveTowards(axis.value, raw, rate * dt);
  return axis.value;
}

}  // namespace engine
