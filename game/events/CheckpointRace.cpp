/*
 * Turns the GPS's route into a row of gates and times the car through them. OnBegin builds the
 * gate points and stands an object at each; Tick redraws the route line, tests the gates still
 * ahead and ends the run after the last. gates and gateObjects_ share their indices, and nextGate_
 * points into both. OnEnd takes the line and gates away and brings back the police, but leaves
 * missed_ for Result and Detail to read.
 */
#include "game/events/CheckpointRace.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "game/car/CustomCarController.h"
#include "game/navigation/GPS.h"
#include "game/navigation/RouteDrawer.h"

namespace game {

CheckpointRace::CheckpointRace() {
  medals.higherIsBetter = false;
}

std::vector<engine::Vector3> CheckpointRace::GatesAlong(const std::vector<engine::Vector3>& route,
                                                        float spacing, engine::Vector3 end) {
  std::vector<engine::Vector3> result;
  if (spacing > 0.0F && route.size() >= 2) {
    // The distance left to the next gate, carried over from one segment to the next. With spacing
    // 150 and segments of 100 and 250 m, the first leaves 50, so gates fall 50 and 200 m into the
    // second, at 150 and 300 m overall.
    float toNext = spacing;
    for (std::size_t i = 1; i < route.size(); ++i) {
      const engine::Vector3 from = route[i - 1];
      const engine::Vector3 step = route[i] - from;
      const float length = step.magnitude();
      float along = 0.0F;
      while (length - along >= toNext) {
        along += toNext;
        result.push_back(from + step * (along / length));
        toNext = spacing;
      }
      // Less than toNext remains here, so it stays above zero, and a zero-length segment never
      // reaches the division by length.
      toNext -= length - along;
    }
    // A gate right before the finish would be a second finish line.
    while (!result.empty() && GroundDistance(result.back(), end) < spacing * 0.5F) {
      result.pop_back();
    }
  }
  // Added even for a route too short to divide, so the result is never empty.
  result.push_back(end);
  return result;
}

void CheckpointRace::OnBegin(CustomCarController& car) {
  nextGate_ = 0;
  missed_ = 0;
  GPS* finder = gps.Get();
  const engine::Transform* end = finish.Get();
  // Without both a GPS and a finish, gates keeps the points it already held.
  if (finder != nullptr && end != nullptr) {
    finder->LigarGPS(engine::Ref<engine::GameObject>(car.gameObject()),
                     engine::Ref<engine::GameObject>(end->gameObject()));
    gates = GatesAlong(finder->route, gateSpacing, end->position());
  }
  StandGates();
  benched_.clear();
  if (!policeOn) {
    for (const engine::Ref<engine::GameObject>& cop : police) {
      engine::GameObject* object = cop.Get();
      // Only police that were active are recorded, so OnEnd does not switch on one that was
      // already off.
      if (object == nullptr || !object->activeSelf()) continue;
      object->SetActive(false);
      benched_.push_back(cop);
    }
  }
}

void CheckpointRace::StandGates() {
  ClearGates(static_cast<int>(gateObjects_.size()));
  gateObjects_.clear();
  if (!gatePrefab) return;
  for (std::size_t i = 0; i < gates.size(); ++i) {
    // Facing along the way from the gate before (the marker for the first).
    const engine::Vector3 before = i == 0 ? transform().position() : gates[i - 1];
    const engine::Vector3 along = gates[i] - before;
    // With x first, heading 0 points along +z and a step of (10, 0, 0) gives 90 degrees.
    const float heading = std::atan2(along.x, along.z) * engine::kRad2Deg;
    engine::GameObject& gate =
        engine::Instantiate(gatePrefab, gates[i], engine::Quaternion::Euler(0.0F, heading, 0.0F));
    gateObjects_.emplace_back(gate);
  }
}

// Destroys the objects but keeps their slots, so the indices still match those of gates.
void CheckpointRace::ClearGates(int upTo) {
  for (int i = 0; i < upTo && i < static_cast<int>(gateObjects_.size()); ++i) {
    if (engine::GameObject* gate = gateObjects_[static_cast<std::size_t>(i)].Get()) {
      engine::Destroy(*gate);
    }
  }
}

void CheckpointRace::Tick(CustomCarController& car, float /*dt*/) {
  ShowRouteLine();
  const engine::Vector3 at = car.transform().position();
  const int count = static_cast<int>(gates.size());
  // The lowest index in reach wins, so where the next gate overlaps a later one nothing counts as
  // missed. Waiting for index 2 and reaching index 4 adds 2 to missed_ and makes 5 the next.
  for (int j = nextGate_; j < count; ++j) {
    if (GroundDistance(at, gates[static_cast<std::size_t>(j)]) >= gateRadius) continue;
    // Through a later gate: the ones between were skipped.
    missed_ += j - nextGate_;
    nextGate_ = j + 1;
    ClearGates(nextGate_);
    break;
  }
  if (nextGate_ >= count) Finish(true);
}

void CheckpointRace::ShowRouteLine() {
  GPS* finder = gps.Get();
  RouteDrawer* drawer = finder != nullptr ? finder->routeDrawer.Get() : nullptr;
  if (drawer == nullptr || !finder->gpsAtivado) return;
  // Just over the road, so the way shows in the street too, not only on the maps.
  routeLine_.clear();
  for (const engine::Vector3& point : finder->route) {
    routeLine_.push_back(point + engine::Vector3{0.0F, kRouteLineRise, 0.0F});
  }
  drawer->DesenharRota(routeLine_);
  drawer->AtivarLinhas();
}

void CheckpointRace::OnEnd() {
  if (GPS* finder = gps.Get()) {
    if (RouteDrawer* drawer = finder->routeDrawer.Get()) drawer->DesativarLinhas();
  }
  ClearGates(static_cast<int>(gateObjects_.size()));
  gateObjects_.clear();
  for (const engine::Ref<engine::GameObject>& cop : benched_) {
    if (engine::GameObject* object = cop.Get()) object->SetActive(true);
  }
  benched_.clear();
}

float CheckpointRace::Result() const {
  // A run of 80 s with two missed gates at 5 s each counts as 90 s.
  return elapsed() + static_cast<float>(missed_) * missedGatePenalty;
}

std::string CheckpointRace::Progress() const {
  std::string text = "Portão " +
                     std::to_string(std::min<int>(nextGate_ + 1, static_cast<int>(gates.size()))) +
                     "/" + std::to_string(gates.size());
  if (missed_ > 0)
    text += "  (" + std::to_string(missed_) + " perdido" + (missed_ > 1 ? "s)" : ")");
  return text;
}

std::string CheckpointRace::FormatResult(float result) const {
  return FormatClock(result);
}

std::string CheckpointRace::Detail() const {
  if (missed_ == 0) return "Nenhum portão perdido";
  return std::to_string(missed_) + (missed_ > 1 ? " portões perdidos" : " portão perdido") + " (+" +
         std::to_string(static_cast<int>(missedGatePenalty * missed_)) + " s)";
}

}  // namespace game
