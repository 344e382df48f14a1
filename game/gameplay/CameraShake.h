#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace game {

// Shakes a camera by a small offset for as long as it is asked to, and sets its lens.
class CameraShake : public engine::Component {
 public:
  engine::Ref<engine::Transform> cam;        // the transform shaken
  engine::Ref<engine::Camera> camComponent;  // whose field of view SetFOV sets
  engine::Vector2 shake;                     // the last offset, before the ÷ 10
  engine::Vector3 originalPosition;          // local, remembered when created

  // A shake of `amount` this frame; 0 or less puts the camera back where it was.
  void ConstantShake(float amount);
  void SetFOV(float fov);

 protected:
  void OnCreate() override;
};

}  // namespace game
