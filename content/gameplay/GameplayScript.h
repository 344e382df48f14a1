#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"

namespace game {
class BlipPoint;
class PauseUI;
}  // namespace game

namespace kit {
class VehicleController;
}

namespace content {

// Scripted moments of the drive for pictures and demos, chosen by name in
// $CORVANTEL_GAMEPLAY_SCRIPT:
// "drift"  accelerates for 4.5 s, then a handbrake turn at full lock for 1.2 s, then rolls on;
// "shop"   puts the car at the car shop's gate, where its button is offered;
// "store"  as "shop", then enters the shop after 1 s and shows its second car;
// "map"    drives for 6.5 s (the first route is on), then opens the full map;
// "pause"  drives for 2 s, then pauses;
// "touch"  "drift" with the touch pads shown;
// "wall"   turns the car to stand with its tail near the buildings, where the camera would be
//          inside them.
// "traffic" stands in the street, the traffic driving past;
// "busted" stands in the street while every police car comes for it, until they arrest it.
// "map-destination" stands, opens the full map after 6 s and taps a street on it at 8 s;
// "destination" the same, then closes the map: the interface shows where to go.
// "ghost"  "drift", then stops until the run is banked, then stands beside where
//          the run began with the ghost shown, setting off past it.
// While a script drives, the car takes its controls from here, not from the player.
class GameplayScript : public engine::Component {
 public:
  std::string script;
  engine::Ref<game::PauseUI> pause;
  engine::Ref<game::BlipPoint> shop;        // the car shop's place
  engine::Ref<engine::GameObject> fullMap;  // the full map's canvas

  // The script named in $CORVANTEL_GAMEPLAY_SCRIPT, empty when unset.
  static std::string FromEnvironment();

 protected:
  void Start() override;
  void Update() override;

 private:
  static void BackUpToWall(kit::VehicleController& car);
  void GhostBeside(kit::VehicleController& car, float t);
  void ChooseDestination(float t);

  // Where "destination" taps, in the full map picture's units from its centre.
  static constexpr engine::Vector2 kChosenMapPoint{63.0F, 126.0F};

  float startTime_ = 0.0F;  // real seconds
  bool placed_ = false;
  bool done_ = false;
  bool browsed_ = false;
};

}  // namespace content
