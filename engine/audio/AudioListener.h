#pragma once

#include "engine/core/Component.h"

namespace engine {

// Marks where the scene is heard from (the camera's object). Its volume is global.
class AudioListener : public Component {
 public:
  // Master volume 0..1 of every source, kept by the current engine's audio module.
  static float& volume();
};

}  // namespace engine
