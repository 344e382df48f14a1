#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

// Keeps world-space icons facing the minimap camera.
class BillBoardIcones : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> icones;  // icons to turn
  engine::Ref<engine::Transform> cameraMinimapa;       // the minimap camera

  // Points every icon's forward axis at the minimap camera.
  void GirarIcones();

 protected:
  void Update() override;
};

}  // namespace game
