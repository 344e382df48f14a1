/*
 * Builds up one pending input state as calls come in and hands a copy of it to the engine each
 * time Sample runs. Held keys, buttons, touches, pad axes and the mouse position stay in that
 * state until a call changes them, while taps, scroll, typed text and cancels last for one sample.
 * Queued actions run at the start of Sample and use the same public methods, so their changes are
 * in the sample being taken. Invalid keys, buttons and axes throw before the state changes.
 */
#include "engine/input/ScriptedInputBackend.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {
namespace {

std::size_t KeyIndex(KeyCode key) {
  const auto index = static_cast<std::size_t>(key);
  if (key == KeyCode::kNone || index >= kKeyCodeCount) {
    throw std::invalid_argument("Not a key: " + std::to_string(index));
  }
  return index;
}

// The sign is checked before the cast, since -1 as a size_t would turn into a huge index.
std::size_t ButtonIndex(int button) {
  if (button < 0 || button >= kMouseButtonCount) {
    throw std::out_of_range("Mouse button " + std::to_string(button) + " outside 0..2");
  }
  return static_cast<std::size_t>(button);
}

}  // namespace

void ScriptedInputBackend::PressKey(KeyCode key) {
  state_.keys.set(KeyIndex(key));
}

void ScriptedInputBackend::ReleaseKey(KeyCode key) {
  state_.keys.reset(KeyIndex(key));
}

void ScriptedInputBackend::TapKey(KeyCode key) {
  const std::size_t index = KeyIndex(key);
  // A key that was held before the tap ends up released too; only the tapped mark is left, and
  // Sample clears it.
  state_.keys.reset(index);
  state_.keysTapped.set(index);
}

void ScriptedInputBackend::SetMousePosition(Vector2 position) {
  state_.mousePosition = position;
}

void ScriptedInputBackend::PressMouseButton(int button) {
  state_.mouseButtons.set(ButtonIndex(button));
}

void ScriptedInputBackend::ReleaseMouseButton(int button) {
  state_.mouseButtons.reset(ButtonIndex(button));
}

void ScriptedInputBackend::ClickMouseButton(int button) {
  const std::size_t index = ButtonIndex(button);
  state_.mouseButtons.reset(index);
  state_.mouseButtonsTapped.set(index);
}

void ScriptedInputBackend::Scroll(Vector2 delta) {
  // Scrolls add up until the next sample: two calls with (0, 1) are seen as one delta of (0, 2).
  state_.scrollDelta += delta;
}

void ScriptedInputBackend::SetMousePresent(bool present) {
  state_.mousePresent = present;
}

void ScriptedInputBackend::TouchDown(int fingerId, Vector2 position, TouchType type) {
  // One entry per finger: a repeated down only moves the existing one, which keeps its first type
  // and is not noted again as new.
  for (RawTouch& t : state_.touches) {
    if (t.fingerId == fingerId) {
      t.position = position;
      return;
    }
  }
  state_.touches.push_back({fingerId, position, type});
  downSinceSample_.push_back(fingerId);
}

void ScriptedInputBackend::TouchMove(int fingerId, Vector2 position) {
  for (RawTouch& t : state_.touches) {
    if (t.fingerId == fingerId) {
      t.position = position;
      return;
    }
  }
  throw std::invalid_argument("Finger " + std::to_string(fingerId) + " is not down");
}

void ScriptedInputBackend::TouchUp(int fingerId) {
  const auto it = std::find_if(state_.touches.begin(), state_.touches.end(),
                               [fingerId](const RawTouch& t) { return t.fingerId == fingerId; });
  // Lifting a finger that is not down does nothing, which lets CancelTouch call this without
  // checking.
  if (it == state_.touches.end()) return;
  if (std::find(downSinceSample_.begin(), downSinceSample_.end(), fingerId) !=
      downSinceSample_.end()) {
    // Copied before the erase below, which invalidates the iterator. The tap carries the finger's
    // last position.
    state_.touchesTapped.push_back(*it);
    std::erase(downSinceSample_, fingerId);
  }
  state_.touches.erase(it);
}

void ScriptedInputBackend::CancelTouch(int fingerId) {
  // TouchUp may just have recorded a tap for a new finger, so taps of that finger are removed
  // after it, not before.
  TouchUp(fingerId);
  std::erase_if(state_.touchesTapped,
                [fingerId](const RawTouch& t) { return t.fingerId == fingerId; });
  state_.canceledFingers.push_back(fingerId);
}

void ScriptedInputBackend::TypeText(std::string_view utf8) {
  state_.text += utf8;
}

void ScriptedInputBackend::ConnectPad(std::string name) {
  // Starts from an empty sample, so buttons and axes of an earlier pad do not carry over.
  state_.pad = PadSample{};
  state_.pad.connected = true;
  state_.pad.name = std::move(name);
}

void ScriptedInputBackend::DisconnectPad() {
  state_.pad = PadSample{};
}

std::size_t ScriptedInputBackend::PadIndex(PadButton button) const {
  if (!state_.pad.connected) throw std::logic_error("No pad is plugged in");
  const auto index = static_cast<std::size_t>(button);
  if (index >= kPadButtonCount) throw std::invalid_argument("Not a pad button");
  return index;
}

void ScriptedInputBackend::PressPadButton(PadButton button) {
  state_.pad.buttons.set(PadIndex(button));
  state_.pad.active = true;
}

void ScriptedInputBackend::ReleasePadButton(PadButton button) {
  state_.pad.buttons.reset(PadIndex(button));
}

void ScriptedInputBackend::TapPadButton(PadButton button) {
  const std::size_t index = PadIndex(button);
  state_.pad.buttons.reset(index);
  state_.pad.tapped.set(index);
  state_.pad.active = true;
}

void ScriptedInputBackend::SetPadAxis(PadAxis axis, float value) {
  if (!state_.pad.connected) throw std::logic_error("No pad is plugged in");
  const auto index = static_cast<std::size_t>(axis);
  if (index >= kPadAxisCount) throw std::invalid_argument("Not a pad axis");
  state_.pad.axes[index] = value;
  // As with a real pad, a stick resting a little off centre is not the player reaching for it.
  if (std::fabs(value) > kPadStickDeadZone) state_.pad.active = true;
}

void ScriptedInputBackend::Rumble(float low, float high, int milliseconds) {
  lastRumble_ = {low, high, milliseconds, lastFrame_};
  ++rumbleCount_;
}

void ScriptedInputBackend::ReleaseAll() {
  // Taps already recorded, scroll, text and pad axes stay pending; the fingers go without a tap or
  // a cancel.
  state_.pad.buttons.reset();
  state_.keys.reset();
  state_.mouseButtons.reset();
  state_.touches.clear();
  downSinceSample_.clear();
}

void ScriptedInputBackend::At(std::int64_t frame, Action action) {
  // A frame that has already passed is not lost: the action runs at the next Sample.
  script_.push_back({frame, std::move(action)});
}

void ScriptedInputBackend::Sample(InputSample& sample, std::int64_t frame) {
  // Actions may queue further actions; run everything due, in the order it was queued.
  for (std::size_t i = 0; i < script_.size(); ++i) {
    if (script_[i].done || script_[i].frame > frame) continue;
    script_[i].done = true;
    // Moved out before the call, because an action that calls At may make script_ reallocate while
    // it runs. For the same reason the loop goes by index and erases finished entries only
    // afterwards.
    const Action action = std::move(script_[i].action);
    if (action) action(*this);
  }
  std::erase_if(script_, [](const Scheduled& s) { return s.done; });
  // The copy must come before the resets below, or the one-frame events would never reach the
  // engine.
  sample = state_;
  lastFrame_ = frame;
  state_.pad.tapped.reset();
  state_.pad.active = false;
  state_.keysTapped.reset();
  state_.mouseButtonsTapped.reset();
  state_.scrollDelta = Vector2::Zero();
  state_.canceledFingers.clear();
  state_.touchesTapped.clear();
  downSinceSample_.clear();
  state_.text.clear();
}

}  // namespace engine
