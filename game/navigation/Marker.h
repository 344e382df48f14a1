#pragma once

#include "engine/core/Component.h"

namespace game {

// Keeps a minimap icon upright while the map under it turns with the car.
class Marker : public engine::Component {
 protected:
  void Update() override;
};

}  // namespace game
