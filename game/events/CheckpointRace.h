#pragma once

#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"
#include "game/events/CityEvent.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class GPS;

// "Corrida": a checkpoint race against the clock from the marker to `finish` along the GPS's
// route (whose line shows the way). Gates stand along the route; they are taken in order, and
// driving through a later one counts the gates skipped as missed, each adding
// `missedGatePenalty` to the time. The last gate is the finish.
class CheckpointRace : public CityEvent {
 public:
  engine::Ref<engine::Transform> finish;  // where the race ends
  engine::Ref<GPS> gps;                   // finds the route and draws it
  float gateSpacing = 150.0F;             // m along the route between gates
  float gateRadius = 12.0F;               // m on the ground that count as through a gate
  float missedGatePenalty = 5.0F;         // s added per missed gate
  engine::Prefab gatePrefab;              // a gate's look, stood at each gate
  bool policeOn = true;                   // false: the police sit the race out
  std::vector<engine::Ref<engine::GameObject>> police;  // switched off while policeOn is false
  // The gates in order, finish last; made from the GPS's route at each start when a GPS is set.
  std::vector<engine::Vector3> gates;

  CheckpointRace();

  // Gates along `route` every `spacing` m (the route's own end excluded), then `end`.
  static std::vector<engine::Vector3> GatesAlong(const std::vector<engine::Vector3>& route,
                                                 float spacing, engine::Vector3 end);

  int nextGate() const { return nextGate_; }
  int missedGates() const { return missed_; }

  std::string Progress() const override;
  std::string FormatResult(float result) const override;
  float Result() const override;

 protected:
  void OnBegin(CustomCarController& car) override;
  void Tick(CustomCarController& car, float dt) override;
  void OnEnd() override;
  std::string Detail() const override;

 private:
  void StandGates();
  void ShowRouteLine();
  void ClearGates(int upTo);

  int nextGate_ = 0;  // index of the gate to drive through next
  int missed_ = 0;    // gates skipped this run
  std::vector<engine::Ref<engine::GameObject>> gateObjects_;  // one per gate while it stands
  std::vector<engine::Ref<engine::GameObject>> benched_;      // police switched off for the run
  std::vector<engine::Vector3> routeLine_;                    // the route, lifted off the road
  static constexpr float kRouteLineRise = 0.1F;               // m
};

}  // namespace game
