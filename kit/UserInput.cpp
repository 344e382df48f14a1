/*
 * Turns key, pad and touch state into one VehicleInput per frame. Update reads each enabled source
 * into its own VehicleInput, merges the three and stores the result both in controls_ and in the
 * shared InputModel::player(). A source that is switched off yields neutral controls, so the merge
 * needs no special case for it. Disabling the component writes neutral controls to both places.
 */
#include "kit/UserInput.h"

#include <cmath>

#include "engine/core/Platform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "kit/InputModel.h"

namespace kit {

namespace {
// Opposite keys held together cancel to 0, which Combine treats as no keyboard value, so the pad
// may fill that axis.
float Axis(engine::DriveAction positive, engine::DriveAction negative) {
  const engine::KeyBindings& keys = engine::KeyBindings::Current();
  float value = 0.0F;
  if (keys.Held(positive)) value += 1.0F;
  if (keys.Held(negative)) value -= 1.0F;
  return value;
}

// The first source that gives a value wins (keyboard, then pad, then touches).
VehicleInput Combine(const VehicleInput& keys, const VehicleInput& pad,
                     const VehicleInput& touches) {
  // The choice is made per axis, so keyboard steering can go with pad throttle. The test is for
  // exactly 0: a pad value of 0.01 already hides the touch value.
  const auto pick = [](float a, float b, float c) { return a != 0.0F ? a : b != 0.0F ? b : c; };
  VehicleInput out;
  out.steering = pick(keys.steering, pad.steering, touches.steering);
  out.throttle = pick(keys.throttle, pad.throttle, touches.throttle);
  out.handbrake = keys.handbrake || pad.handbrake || touches.handbrake;
  out.boost = keys.boost || pad.boost || touches.boost;
  return out;
}
}  // namespace

VehicleInput UserInput::ReadKeyboard() const {
  using engine::DriveAction;
  VehicleInput keys;
  keys.throttle = Axis(DriveAction::kThrottle, DriveAction::kBrake);
  keys.steering = Axis(DriveAction::kSteerRight, DriveAction::kSteerLeft);
  keys.handbrake = engine::KeyBindings::Current().Held(DriveAction::kHandbrake);
  keys.boost = engine::KeyBindings::Current().Held(DriveAction::kBoost);
  return keys;
}

VehicleInput UserInput::ReadPad() const {
  using engine::Input;
  using engine::PadAxis;
  using engine::PadButton;
  VehicleInput pad;
  if (!Input::padConnected()) return pad;
  pad.steering = Input::GetPadAxis(PadAxis::kLeftX);
  // Both triggers count at once: right 0.8 and left 0.3 give 0.5.
  pad.throttle = engine::Clamp(
      Input::GetPadAxis(PadAxis::kRightTrigger) - Input::GetPadAxis(PadAxis::kLeftTrigger), -1.0F,
      1.0F);
  pad.handbrake = Input::GetPadButton(PadButton::kA);
  pad.boost = Input::GetPadButton(PadButton::kX);
  return pad;
}

VehicleInput UserInput::ReadTouches() const {
  VehicleInput touches;
  const engine::Screen& screen = engine::Platform::screen();
  if (screen.width <= 0 || screen.height <= 0) return touches;
  for (int i = 0; i < engine::Input::touchCount(); ++i) {
    const engine::Touch touch = engine::Input::GetTouch(i);
    // A lifted touch can still be listed with its final phase and must not hold a control.
    if (touch.phase == engine::TouchPhase::kEnded || touch.phase == engine::TouchPhase::kCanceled) {
      continue;
    }
    const engine::Vector2 share{touch.position.x / static_cast<float>(screen.width),
                                touch.position.y / static_cast<float>(screen.height)};
    // Zone edges are inclusive, so with the default zones a touch at exactly x = 0.12 hits both
    // steering zones and cancels out.
    if (steerLeftZone.Contains(share)) touches.steering -= 1.0F;
    if (steerRightZone.Contains(share)) touches.steering += 1.0F;
    if (throttleZone.Contains(share)) touches.throttle += 1.0F;
    if (brakeZone.Contains(share)) touches.throttle -= 1.0F;
    if (handbrakeZone.Contains(share)) touches.handbrake = true;
    if (boostZone.Contains(share)) touches.boost = true;
  }
  // Two fingers in one zone add up to 2, beyond the range of VehicleInput.
  touches.steering = engine::Clamp(touches.steering, -1.0F, 1.0F);
  touches.throttle = engine::Clamp(touches.throttle, -1.0F, 1.0F);
  return touches;
}

void UserInput::Update() {
  const VehicleInput keys = useKeyboard ? ReadKeyboard() : VehicleInput{};
  const VehicleInput pad = usePad ? ReadPad() : VehicleInput{};
  const VehicleInput touches = useTouch ? ReadTouches() : VehicleInput{};
  controls_ = Combine(keys, pad, touches);
  InputModel::player() = controls_;
}

// The model would otherwise keep the last values, such as a held throttle, until something else
// writes it.
void UserInput::OnDisable() {
  controls_ = VehicleInput{};
  InputModel::player() = controls_;
}

}  // namespace kit
