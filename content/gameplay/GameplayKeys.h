#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {
class PauseUI;
}

namespace content {

// The keyboard's way to the drive's screens: M opens and closes the full map, Esc closes the map
// or else pauses and resumes.
class GameplayKeys : public engine::Component {
 public:
  engine::Ref<game::PauseUI> pause;
  engine::Ref<engine::GameObject> fullMap;  // the full map's canvas

 protected:
  void Update() override;
};

}  // namespace content
