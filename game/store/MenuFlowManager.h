#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/store/StoreUI.h"

namespace game {

// The menu's start-up: the store stand shows the car the player drives.
class MenuFlowManager : public engine::Component {
 public:
  engine::Ref<StoreUI> store;

 protected:
  void Start() override;
};

}  // namespace game
