#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"

namespace game {

class OrbitalTransposer;
class VirtualCamera;

// Turns an orbiting virtual camera (menus, showroom) with the touch area's drag.
class OrbitCameraDrag : public engine::Component {
 public:
  engine::Ref<VirtualCamera> virtualCamera;          // empty: the one on this object
  engine::Ref<OrbitalTransposer> orbitalTransposer;  // empty: the virtual camera's body

  // Turns the orbit by the slide's rotation about the vertical axis.
  void OnDragEvent(engine::Vector2 slideInput);

 protected:
  void OnCreate() override;
};

}  // namespace game
