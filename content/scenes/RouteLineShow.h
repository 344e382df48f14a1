#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {
class GPS;
}

namespace content {

// Turns the GPS on when the scene starts and keeps its world-space line on the current route
// (the game itself leaves the line unfilled).
class RouteLineShow : public engine::Component {
 public:
  engine::Ref<game::GPS> gps;
  engine::Ref<engine::GameObject> origin;
  engine::Ref<engine::GameObject> destination;

 protected:
  void Start() override;
  void LateUpdate() override;
};

}  // namespace content
