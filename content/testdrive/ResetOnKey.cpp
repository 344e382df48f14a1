/*
 * Resets the vehicle on a key or pad press and, if other vehicles pin it, moves it to a free place
 * on the road. Whether it is pinned is measured first, then the car is reset and repaired, then
 * moved, and last the listeners in retell are told. Both checks are box overlaps against the
 * physics world, but they count different things as obstacles.
 */
#include "content/testdrive/ResetOnKey.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "kit/DamageController.h"
#include "kit/VehicleController.h"

namespace content {

namespace {

constexpr float kTouching = 0.4F;                  // m round the car's box that counts as touching
const engine::Vector3 kCarHalf{1.2F, 0.7F, 2.6F};  // m, a car's box with some room to spare
constexpr float kClearance = 0.35F;                // m the checked box stays above the road

}  // namespace

void ResetOnKey::Update() {
  if (!vehicle) return;
  if (engine::KeyBindings::Current().Down(engine::DriveAction::kReset) ||
      engine::Input::GetPadButtonDown(engine::PadButton::kY)) {
    ResetVehicle();
  }
}

void ResetOnKey::ResetVehicle() {
  kit::VehicleController* car = vehicle.Get();
  if (car == nullptr) return;
  // Measured before Reset changes how the car stands. Without road points there is nowhere to go,
  // so the overlap query is skipped.
  const bool boxedIn = !roadPoints.empty() && BoxedIn();
  car->Reset();
  // Back on its wheels and straightened out: the dents go with the reset.
  if (auto* damage = car->GetComponent<kit::DamageController>()) damage->Repair();
  // After Reset, so that the road point's position and heading are the ones that remain.
  if (boxedIn) MoveToClearRoad(*car);
  const engine::Ref<kit::VehicleController> reset(*car);
  // Comes last because an initialiser should see the car in its final place.
  for (const engine::Ref<kit::PlayerInitializer>& told : retell) {
    if (kit::PlayerInitializer* initializer = told.Get()) initializer->Initialize(reset);
  }
}

void ResetOnKey::MoveToClearRoad(kit::VehicleController& car) const {
  const engine::Vector3 from = car.transform().position();
  const RoadPoint* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const RoadPoint& point : roadPoints) {
    const float d = engine::Vector3::Distance(point.position, from);
    // The cheap distance tests come first, so the overlap query runs only for a point that would
    // beat the best so far. With minimumMove 15 and points at 8, 20 and 30 m, the first is too
    // near and the 20 m one wins; the 30 m one is taken only if the 20 m one is blocked.
    if (d < minimumMove || d >= bestDistance || !Clear(point.position, point.heading)) continue;
    best = &point;
    bestDistance = d;
  }
  // No clear point far enough away: the car stays where Reset left it.
  if (best == nullptr) return;
  car.transform().SetPositionAndRotation(best->position + engine::Vector3::Up() * car.resetHeight,
                                         engine::Quaternion::Euler(0.0F, best->heading, 0.0F));
}

// Another vehicle's body against the car: what pins it, as walls alone do not.
bool ResetOnKey::BoxedIn() const {
  const kit::VehicleController& car = *vehicle;
  const engine::Rigidbody* own = car.rigidbody();
  const engine::Transform& t = car.transform();
  // Raised along the car's own up axis, so the box still fits a car lying on its side or roof.
  // Reach grows sideways and lengthwise only, to half sizes of 1.6, 0.7 and 3.0 m.
  const engine::Vector3 centre = t.position() + t.up() * kCarHalf.y;
  const engine::Vector3 reach = kCarHalf + engine::Vector3{kTouching, 0.0F, kTouching};
  for (const engine::Collider* c : engine::Physics::OverlapBox(centre, reach, t.rotation())) {
    const engine::Rigidbody* body = c->attachedRigidbody();
    // A collider without a body is fixed scenery such as a wall or the ground, and does not count
    // here.
    if (c->isTrigger || body == nullptr || body == own) continue;
    return true;
  }
  return false;
}

bool ResetOnKey::Clear(engine::Vector3 position, float heading) const {
  const engine::Rigidbody* own = vehicle ? vehicle->rigidbody() : nullptr;
  // The box centre is 0.35 + 0.7 = 1.05 m up, so it spans 0.35 to 1.75 m above the road and the
  // road surface does not count as an obstacle.
  const engine::Vector3 centre = position + engine::Vector3::Up() * (kClearance + kCarHalf.y);
  for (const engine::Collider* c : engine::Physics::OverlapBox(
           centre, kCarHalf, engine::Quaternion::Euler(0.0F, heading, 0.0F))) {
    // Unlike in BoxedIn, fixed scenery blocks too; only triggers and the car's own colliders are
    // ignored.
    if (!c->isTrigger && c->attachedRigidbody() != own) return false;
  }
  return true;
}

}  // namespace content
