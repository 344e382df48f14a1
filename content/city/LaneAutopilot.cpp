/*
 * Steers a car from waypoint to waypoint by writing its input each frame. Start picks the waypoint
 * nearest the car; without a city, a car or any waypoint next_ stays -1 and Update does nothing.
 * Update heads for the chosen one and moves on to a neighbour once within 7 m of it on the ground
 * plane.
 */
#include "content/city/LaneAutopilot.h"

#include <cmath>
#include <vector>

#include "content/city/CityLayout.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Vector3.h"
#include "kit/CarController.h"

namespace content {

void LaneAutopilot::Start() {
  const kit::CarController* driven = car.Get();
  if (!city || driven == nullptr) return;
  float best = engine::kInfinity;
  for (std::size_t i = 0; i < city->waypoints.size(); ++i) {
    const float d =
        engine::Vector3::Distance(city->waypoints[i].position, driven->transform().position());
    if (d < best) {
      best = d;
      next_ = static_cast<int>(i);
    }
  }
}

void LaneAutopilot::Update() {
  kit::CarController* driven = car.Get();
  if (!city || driven == nullptr || next_ < 0) return;
  const CityWaypoint& goal = city->waypoints[static_cast<std::size_t>(next_)];
  engine::Vector3 local = driven->transform().InverseTransformPoint(goal.position);
  local.y = 0.0F;
  if (local.magnitude() < 7.0F && !goal.neighbours.empty()) {
    const std::vector<int>& on = goal.neighbours;
    // turns_ counts arrivals: the first, fourth and seventh take the last neighbour, those between
    // take the first.
    next_ = on[turns_++ % 3 == 0 ? on.size() - 1 : 0];
    return;
  }
  const float angle =
      engine::Vector3::SignedAngle(engine::Vector3::Forward(), local, engine::Vector3::Up());
  const float wanted = std::fabs(angle) > 20.0F ? 8.0F : 14.0F;  // m/s
  kit::VehicleInput& input = driven->input();
  input.steering = engine::Clamp(angle / 30.0F, -1.0F, 1.0F);
  // Proportional to the speed error: at 12 m/s with 14 wanted it gives 0.8, and from 2.5 m/s too
  // fast it is held at -1.
  input.throttle = engine::Clamp(0.4F * (wanted - driven->currentSpeed()), -1.0F, 1.0F);
  input.handbrake = false;
}

}  // namespace content
