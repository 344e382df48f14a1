/*
 * Turns held keys and screen touches into one set of vehicle controls per frame. Update reads both
 * sources, merges them, keeps the result for controls() and copies it to the shared InputModel,
 * from which player-controlled vehicles pull it at their physics step. OnDisable writes neutral
 * controls to both places.
 */
#include "kit/UserInput.h"

#include <cmath>

#include "engine/core/Platform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/input/Input.h"
#include "kit/InputModel.h"

namespace kit {

namespace {
// Two keys for one direction still count once, and opposite keys cancel: W with S gives 0.
float Axis(engine::KeyCode positive, engine::KeyCode altPositive, engine::KeyCode negative,
           engine::KeyCode altNegative) {
  float value = 0.0F;
  if (engine::Input::GetKey(positive) || engine::Input::GetKey(altPositive)) value += 1.0F;
  if (engine::Input::GetKey(negative) || engine::Input::GetKey(altNegative)) value -= 1.0F;
  return value;
}

// Keyboard wins where it gives a value; touches fill in the rest.
VehicleInput Combine(const VehicleInput& keys, const VehicleInput& touches) {
  VehicleInput out;
  // Each axis is chosen separately, so W on the keyboard and a touch steering left work together.
  // A and D held together give 0, which lets the touches steer.
  out.steering = keys.steering != 0.0F ? keys.steering : touches.steering;
  out.throttle = keys.throttle != 0.0F ? keys.throttle : touches.throttle;
  out.handbrake = keys.handbrake || touches.handbrake;
  out.boost = keys.boost || touches.boost;
  return out;
}
}  // namespace

VehicleInput UserInput::ReadKeyboard() const {
  using engine::KeyCode;
  VehicleInput keys;
  keys.throttle = Axis(KeyCode::kW, KeyCode::kUpArrow, KeyCode::kS, KeyCode::kDownArrow);
  keys.steering = Axis(KeyCode::kD, KeyCode::kRightArrow, KeyCode::kA, KeyCode::kLeftArrow);
  keys.handbrake = engine::Input::GetKey(KeyCode::kSpace);
  keys.boost = engine::Input::GetKey(KeyCode::kLeftShift);
  return keys;
}

VehicleInput UserInput::ReadTouches() const {
  VehicleInput touches;
  const engine::Screen& screen = engine::Platform::screen();
  // Without a screen size the shares below would divide by zero.
  if (screen.width <= 0 || screen.height <= 0) return touches;
  for (int i = 0; i < engine::Input::touchCount(); ++i) {
    const engine::Touch touch = engine::Input::GetTouch(i);
    if (touch.phase == engine::TouchPhase::kEnded || touch.phase == engine::TouchPhase::kCanceled) {
      continue;
    }
    // On a 2000 × 1000 screen a touch at (1800, 200) becomes (0.9, 0.2), which lies in the default
    // throttle zone.
    const engine::Vector2 share{touch.position.x / static_cast<float>(screen.width),
                                touch.position.y / static_cast<float>(screen.height)};
    if (steerLeftZone.Contains(share)) touches.steering -= 1.0F;
    if (steerRightZone.Contains(share)) touches.steering += 1.0F;
    if (throttleZone.Contains(share)) touches.throttle += 1.0F;
    if (brakeZone.Contains(share)) touches.throttle -= 1.0F;
    if (handbrakeZone.Contains(share)) touches.handbrake = true;
    if (boostZone.Contains(share)) touches.boost = true;
  }
  // Two fingers in one zone add up to 2, so the sums are cut back to the range of an axis.
  touches.steering = engine::Clamp(touches.steering, -1.0F, 1.0F);
  touches.throttle = engine::Clamp(touches.throttle, -1.0F, 1.0F);
  return touches;
}

void UserInput::Update() {
  const VehicleInput keys = useKeyboard ? ReadKeyboard() : VehicleInput{};
  const VehicleInput touches = useTouch ? ReadTouches() : VehicleInput{};
  controls_ = Combine(keys, touches);
  InputModel::player() = controls_;
}

void UserInput::OnDisable() {
  // Without this the last throttle would stay in the shared model and keep driving the vehicle.
  controls_ = VehicleInput{};
  InputModel::player() = controls_;
}

}  // namespace kit
