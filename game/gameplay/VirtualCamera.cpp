/*
 * Copies this object's pose and field of view to a real camera in LateUpdate, once a frame.
 */
#include "game/gameplay/VirtualCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/gameplay/OrbitalTransposer.h"

namespace game {

OrbitalTransposer* VirtualCamera::orbitalTransposer() const {
  return gameObject().GetComponent<OrbitalTransposer>();
}

void VirtualCamera::LateUpdate() {
  Apply();
}

void VirtualCamera::Apply() {
  // Placed before the pose is read below; the other way round, the camera would show the previous
  // placement.
  if (OrbitalTransposer* body = orbitalTransposer()) body->Place(transform());
  engine::Camera* camera = output ? output.Get() : engine::Camera::main();
  if (camera == nullptr) return;
  camera->transform().SetPositionAndRotation(transform().position(), transform().rotation());
  camera->fieldOfView = fieldOfView;
}

}  // namespace game
