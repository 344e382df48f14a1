#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

namespace game {

// A zoom-in on entry: the camera's field of view springs from 60 to 42 degrees.
class CameraTransitions : public engine::Component {
 public:
  engine::Ref<engine::Camera> cam;

  static constexpr float kFromFov = 60.0F;
  static constexpr float kToFov = 42.0F;
  static constexpr float kSeconds = 0.8F;

 protected:
  void OnEnable() override;
};

}  // namespace game
