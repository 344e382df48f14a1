#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

namespace game {

class OrbitalTransposer;

// A virtual camera: a pose and a lens that a real camera takes on after every per-frame
// update, so gameplay code moves light objects and never the rendering camera itself. A body
// on the same object (an orbital transposer) places it first.
class VirtualCamera : public engine::Component {
 public:
  engine::Ref<engine::Camera> output;  // the camera driven; empty: the main camera
  float fieldOfView = 60.0F;           // lens, degrees, vertical

  // The orbiting body on this object, if it has one.
  OrbitalTransposer* orbitalTransposer() const;
  // Poses the body and hands pose and lens to the output camera (done in LateUpdate).
  void Apply();

 protected:
  void LateUpdate() override;
};

}  // namespace game
