#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "kit/PlayerInitializer.h"
#include "kit/SingleInstance.h"
#include "kit/VehicleController.h"

namespace game {

class MinimapController;

// The scene's player car: whoever shows or drives "the car" (chase camera, minimap, police,
// garage stand) asks here, and the initialisers are told whenever it changes.
class TargetManager : public kit::SingleInstance<TargetManager> {
 public:
  engine::Ref<kit::VehicleController> target;                     // the current car
  std::vector<engine::Ref<kit::PlayerInitializer>> initializers;  // told of each new car
  engine::Ref<MinimapController> minimap;                         // follows the car

  // The police's breadcrumb ray looks for the player on this layer.
  static constexpr int kPlayerLayer = 3;

  // Makes `car` the current car: it and the first mesh collider below it go on the player
  // layer, every initialiser in order is told, the minimap follows it. An empty car changes
  // nothing.
  void SetTarget(engine::Ref<kit::VehicleController> car);

 protected:
  void Start() override;
};

}  // namespace game
