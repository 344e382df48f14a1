#pragma once

#include "engine/core/Component.h"

namespace engine {

// Marks where the scene is heard from. The first enabled listener wins; without one the main
// camera is the listener. Its volume is global.
class AudioListener : public Component {
 public:
  // Master volume 0..1 of every source, kept by the current engine's audio module.
  static float& volume();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
