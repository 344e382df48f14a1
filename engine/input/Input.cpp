/*
 * Static access to the input of whichever engine is current. Each call looks the InputModule up
 * again and forwards its arguments unchanged, so no state lives here and range checks and
 * exceptions are the module's own. Answers change when the module samples its backend at a frame's
 * start.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/input/InputModule.h"

namespace engine {
namespace {

InputModule& Module() {
  return Engine::Current().Module<InputModule>();
}

}  // namespace

bool Input::GetKey(KeyCode key) {
  return Module().GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
  return Module().GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
  return Module().GetKeyUp(key);
}
bool Input::anyKey() {
  return Module().anyKey();
}
bool Input::anyKeyDown() {
  return Module().anyKeyDown();
}
// Not a pure read for the keyboard axes: each call moves the module's smoothed value on by the
// time since the last one.
float Input::GetAxis(std::string_view name) {
  return Module().GetAxis(name);
}
float Input::GetAxisRaw(std::string_view name) {
  return Module().GetAxisRaw(name);
}
Vector2 Input::mousePosition() {
  return Module().mousePosition();
}
Vector2 Input::mouseScrollDelta() {
  return Module().mouseScrollDelta();
}
bool Input::mousePresent() {
  return Module().mousePresent();
}
bool Input::GetMouseButton(int button) {
  return Module().GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
  return Module().GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
  return Module().GetMouseButtonUp(button);
}
int Input::touchCount() {
  return Module().touchCount();
}
// Returns a copy, so the caller may keep it after the module rebuilds its touch list next frame.
Touch Input::GetTouch(int index) {
  return Module().GetTouch(index);
}
bool Input::padConnected() {
  return Module().padConnected();
}
bool Input::GetPadButton(PadButton button) {
  return Module().GetPadButton(button);
}
bool Input::GetPadButtonDown(PadButton button) {
  return Module().GetPadButtonDown(button);
}
bool Input::GetPadButtonUp(PadButton button) {
  return Module().GetPadButtonUp(button);
}
float Input::GetPadAxis(PadAxis axis) {
  return Module().GetPadAxis(axis);
}
bool Input::usingPad() {
  return Module().usingPad();
}
void Input::Rumble(float low, float high, int milliseconds) {
  Module().Rumble(low, high, milliseconds);
}
// The view points into the module's current sample, which the next frame start replaces; copy the
// text to keep it longer.
std::string_view Input::inputString() {
  return Module().inputString();
}
ScriptedInputBackend& Input::Script() {
  return Module().scripted();
}

}  // namespace engine
