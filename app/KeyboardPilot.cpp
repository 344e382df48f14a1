#include "app/KeyboardPilot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/gameplay/PursuitDriver.h"
#include "game/traffic/TrafficCar.h"
#include "game/traffic/TrafficSystem.h"
#include "kit/VehicleController.h"

namespace app {

namespace {

using engine::KeyCode;
using engine::Vector3;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr float kRadToDeg = 57.2957795F;
constexpr float kPassOffset = 3.5F;  // m left of the route to pass a car: the other lane
// The drift zone's doughnuts, tuned on the demo's cars: slower in, or a shorter release, and
// the tail seldom stays out.
constexpr float kDriftEntrySpeed = 45.0F;   // km/h at the handbrake's first pull
constexpr float kDriftKickDistance = 5.0F;  // m short of the middle
constexpr double kHandbrakeSeconds = 1.0;   // pulled …
constexpr double kReleaseSeconds = 1.5;     // … then let go, in turn
constexpr float kDriftReach = 15.0F;        // m from the middle before the car heads back

void Hold(engine::ScriptedInputBackend& keys, KeyCode key, bool down) {
  if (down == engine::Input::GetKey(key)) return;
  if (down) {
    keys.PressKey(key);
  } else {
    keys.ReleaseKey(key);
  }
}

// Metres to the nearest traffic car ahead within a lane's width of the car's line, `reach`
// when none is nearer.
float TrafficAhead(Vector3 at, Vector3 forward, float reach) {
  const game::TrafficSystem* traffic = game::TrafficSystem::instance();
  if (traffic == nullptr) return reach;
  const Vector3 heading = forward.normalized();
  float nearest = reach;
  for (const game::TrafficCar* other : traffic->cars()) {
    if (!other->placed) continue;
    const Vector3 to = other->transform().position() - at;
    const float ahead = to.x * heading.x + to.z * heading.z;
    const float across = std::abs(to.x * heading.z - to.z * heading.x);
    if (ahead > 0.0F && across < 2.4F) nearest = std::min(nearest, ahead);
  }
  return nearest;
}

// Degrees from the car's heading to `point` about the up axis, positive to the right.
float AngleTo(Vector3 forward, Vector3 at, Vector3 point) {
  const Vector3 to = point - at;
  const float cross = forward.z * to.x - forward.x * to.z;
  const float dot = forward.x * to.x + forward.z * to.z;
  return std::atan2(cross, dot) * kRadToDeg;
}

// The first point of the path at least `distance` from the car, past the point nearest it.
Vector3 PointAhead(Vector3 at, const std::vector<Vector3>& path, Vector3 goal, float distance) {
  if (path.empty()) return goal;
  std::size_t nearest = 0;
  float best = 1e30F;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const float d = (path[i] - at).sqrMagnitude();
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  for (std::size_t i = nearest; i < path.size(); ++i) {
    if (Vector3::Distance(path[i], at) > distance) return path[i];
  }
  return goal;
}

}  // namespace

void KeyboardPilot::Drive(kit::VehicleController& car, const std::vector<Vector3>& path,
                          Vector3 goal) {
  engine::ScriptedInputBackend& keys = engine::Input::Script();
  const Vector3 at = car.transform().position();
  Vector3 forward = car.transform().forward();
  forward.y = 0.0F;
  const float speed = car.speedPerHour();
  const float metresPerSecond = speed / 3.6F;
  // Steer at a point a little ahead; brake for what lies a couple of seconds ahead.
  // A civilian car ahead in the lane: pass it on the left, or slow down behind it.
  const float carAhead = TrafficAhead(at, forward, 45.0F);
  Vector3 steerPoint = PointAhead(at, path, goal, 9.0F + 0.35F * metresPerSecond);
  if (carAhead < 45.0F) {
    const Vector3 heading = forward.normalized();
    steerPoint = steerPoint + Vector3{-heading.z, 0.0F, heading.x} * kPassOffset;
  }
  const float steerAngle = AngleTo(forward, at, steerPoint);
  const float brakeAngle =
      AngleTo(forward, at, PointAhead(at, path, goal, std::max(30.0F, 2.6F * metresPerSecond)));

  if (escaping_ > 0.0) {
    // Boxed in (police cars stop round a car they have caught) or against a wall: back out
    // and push out by turns, each time to the other side, with the boost.
    escaping_ -= kFrameSeconds;
    const bool back = escapeTry_ % 2 == 0;
    const bool left = escapeTry_ % 4 < 2;
    Hold(keys, KeyCode::kW, !back);
    Hold(keys, KeyCode::kS, back);
    Hold(keys, KeyCode::kSpace, false);
    Hold(keys, KeyCode::kLeftShift, true);
    Hold(keys, KeyCode::kA, left);
    Hold(keys, KeyCode::kD, !left);
    if (escaping_ <= 0.0) ++escapeTry_;
    return;
  }
  Hold(keys, KeyCode::kLeftShift, false);
  // The aim behind the car (a corner overshot, a wall in front): back round in a turn until
  // it is ahead again.
  if (turning_ > 0.0 || (std::abs(steerAngle) > 110.0F && speed < 30.0F)) {
    turning_ = turning_ > 0.0 ? turning_ - kFrameSeconds : 3.0;
    if (std::abs(steerAngle) < 60.0F) turning_ = 0.0;
    Hold(keys, KeyCode::kW, false);
    Hold(keys, KeyCode::kS, true);
    Hold(keys, KeyCode::kSpace, false);
    Hold(keys, KeyCode::kA, steerAngle > 0.0F);
    Hold(keys, KeyCode::kD, steerAngle < 0.0F);
    return;
  }
  stuck_ = speed < 4.0F ? stuck_ + kFrameSeconds : 0.0;
  // Standing beside a police car is how arrests happen: get out at once.
  const bool boxedIn = avoidArrest && speed < 6.0F && NearestPolice(at, false) < 10.0F;
  if (stuck_ > 2.0 || (boxedIn && stuck_ > 0.3)) {
    stuck_ = 0.0;
    escaping_ = 2.0;
    return;
  }
  // Moving again: the next escape starts by backing out towards the aim.
  if (speed > 20.0F) escapeTry_ = steerAngle > 0.0F ? 2 : 0;

  const float sharp = std::max(std::abs(steerAngle), std::abs(brakeAngle));
  float wanted = sharp > 60.0F ? 30.0F : sharp > 30.0F ? 45.0F : sharp > 12.0F ? 75.0F : 125.0F;
  // Easy on the last stretch, so the car stops in the place rather than past it.
  if (Vector3::Distance(at, goal) < 70.0F) wanted = std::min(wanted, 35.0F);
  if (carAhead < 16.0F) wanted = std::min(wanted, 25.0F);
  // A pull of the handbrake into a real corner swings the tail out: a drift.
  const bool drift = std::abs(steerAngle) > 35.0F && speed > 40.0F && speed < 80.0F;
  Hold(keys, KeyCode::kW, speed < wanted);
  Hold(keys, KeyCode::kS, speed > wanted + 12.0F);
  Hold(keys, KeyCode::kSpace, drift);
  Hold(keys, KeyCode::kD, steerAngle > 3.0F);
  Hold(keys, KeyCode::kA, steerAngle < -3.0F);
}

void KeyboardPilot::Drift(kit::VehicleController& car, Vector3 centre) {
  engine::ScriptedInputBackend& keys = engine::Input::Script();
  const Vector3 at = car.transform().position();
  Vector3 forward = car.transform().forward();
  forward.y = 0.0F;
  const float speed = car.speedPerHour();
  const float toCentre = AngleTo(forward, at, centre);
  const float distance = Vector3::Distance({at.x, 0.0F, at.z}, {centre.x, 0.0F, centre.z});
  Hold(keys, KeyCode::kLeftShift, false);
  if (unstick_ > 0.0) {
    // Against a kerb, a wall or a car: back off towards the middle, then carry on.
    unstick_ -= kFrameSeconds;
    Hold(keys, KeyCode::kW, false);
    Hold(keys, KeyCode::kS, true);
    Hold(keys, KeyCode::kSpace, false);
    Hold(keys, KeyCode::kA, toCentre > 0.0F);
    Hold(keys, KeyCode::kD, toCentre < 0.0F);
    return;
  }
  stuck_ = speed < 3.0F ? stuck_ + kFrameSeconds : 0.0;
  if (stuck_ > 1.5) {
    stuck_ = 0.0;
    unstick_ = 1.0;
    return;
  }
  if (!spinning_) {
    // On at the middle, quick enough for the tail to come round.
    Hold(keys, KeyCode::kSpace, false);
    Hold(keys, KeyCode::kW, speed < kDriftEntrySpeed + 4.0F);
    Hold(keys, KeyCode::kS, speed > kDriftEntrySpeed + 12.0F && std::abs(toCentre) < 90.0F);
    Hold(keys, KeyCode::kD, toCentre > 3.0F);
    Hold(keys, KeyCode::kA, toCentre < -3.0F);
    // A few metres short of it (the slide carries the car on), or once past it.
    const bool close = distance < kDriftKickDistance && speed >= kDriftEntrySpeed;
    if (close || std::abs(toCentre) > 90.0F) {
      spinning_ = true;
      spinTime_ = 0.0;
    }
    return;
  }
  spinTime_ += kFrameSeconds;
  const double cycle = std::fmod(spinTime_, kHandbrakeSeconds + kReleaseSeconds);
  const bool handbrake = cycle < kHandbrakeSeconds;
  // Wandered towards the edge: straighten up towards the middle while the handbrake is off.
  const bool back = !handbrake && distance > kDriftReach;
  Hold(keys, KeyCode::kW, true);
  Hold(keys, KeyCode::kS, false);
  Hold(keys, KeyCode::kSpace, handbrake);
  Hold(keys, KeyCode::kD, back ? toCentre > 3.0F : true);
  Hold(keys, KeyCode::kA, back && toCentre < -3.0F);
}

float KeyboardPilot::NearestPolice(Vector3 at, bool pursuing) const {
  float nearest = 1e30F;
  for (const game::PursuitDriver* cop : police) {
    if (pursuing && !cop->InPursuit) continue;
    nearest = std::min(nearest, Vector3::Distance(cop->transform().position(), at));
  }
  return nearest;
}

void KeyboardPilot::Stand() {
  engine::ScriptedInputBackend& keys = engine::Input::Script();
  for (const KeyCode key :
       {KeyCode::kW, KeyCode::kS, KeyCode::kA, KeyCode::kD, KeyCode::kLeftShift})
    Hold(keys, key, false);
  Hold(keys, KeyCode::kSpace, true);
}

void KeyboardPilot::Release() {
  engine::ScriptedInputBackend& keys = engine::Input::Script();
  for (const KeyCode key :
       {KeyCode::kW, KeyCode::kS, KeyCode::kA, KeyCode::kD, KeyCode::kSpace, KeyCode::kLeftShift})
    keys.ReleaseKey(key);
}

}  // namespace app
