#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {
class PauseUI;
}

namespace content {

// Esc pauses the drive, and resumes it while the pause panel is up.
class PauseOnKey : public engine::Component {
 public:
  engine::Ref<game::PauseUI> pause;

 protected:
  void Update() override;
};

}  // namespace content
