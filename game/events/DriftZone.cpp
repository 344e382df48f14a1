/*
 * Counts the drift points scored inside a box during a run. Each tick compares the score system's
 * running total with the one kept from the tick before, and adds the difference to the run's
 * points if the car is inside.
 */
#include "game/events/DriftZone.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "game/car/CustomCarController.h"
#include "game/gameplay/ScoreSystem.h"

namespace game {

DriftZone::DriftZone() {
  medals.higherIsBetter = true;
}

bool DriftZone::InArea(engine::Vector3 position) const {
  const engine::Transform& area = transform();
  // Undoing the marker's rotation lets a turned box be tested on its own axes. Edges count as
  // inside: with areaSize.x 40, local x may run from -20 to 20.
  const engine::Vector3 local =
      engine::Quaternion::Inverse(area.rotation()) * (position - area.position());
  return std::fabs(local.x) <= areaSize.x * 0.5F && std::fabs(local.y) <= areaSize.y * 0.5F &&
         std::fabs(local.z) <= areaSize.z * 0.5F;
}

double DriftZone::DriftTotal() const {
  const ScoreSystem* score = ScoreSystem::instance();
  return score != nullptr ? score->driftPoints() : 0.0;
}

void DriftZone::OnBegin(CustomCarController& /*car*/) {
  points_ = 0.0F;
  // Points scored before the run stay out of the first difference.
  lastTotal_ = DriftTotal();
}

void DriftZone::Tick(CustomCarController& car, float /*dt*/) {
  const double total = DriftTotal();
  // Points the score system gave this frame count only while the car is in the area.
  if (InArea(car.transform().position())) points_ += static_cast<float>(total - lastTotal_);
  // Updated outside the area too, or re-entry would credit points scored elsewhere: 100 to 130
  // outside, then 150 inside, adds 20.
  lastTotal_ = total;
}

std::string DriftZone::Progress() const {
  return FormatResult(points_);
}

std::string DriftZone::FormatResult(float result) const {
  return std::to_string(static_cast<int>(std::floor(result))) + " pontos";
}

}  // namespace game
