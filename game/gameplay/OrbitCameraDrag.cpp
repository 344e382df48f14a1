/*
 * Passes a drag's turn about the vertical axis on to an orbiting camera's angle. OnCreate fills
 * references left empty, the camera first because the transposer is taken from it.
 */
#include "game/gameplay/OrbitCameraDrag.h"

#include "engine/core/GameObject.h"
#include "game/gameplay/OrbitalTransposer.h"
#include "game/gameplay/VirtualCamera.h"

namespace game {

void OrbitCameraDrag::OnCreate() {
  if (!virtualCamera) virtualCamera.Reset(gameObject().GetComponent<VirtualCamera>());
  if (!orbitalTransposer) {
    if (VirtualCamera* camera = virtualCamera.Get()) {
      orbitalTransposer.Reset(camera->orbitalTransposer());
    }
  }
}

void OrbitCameraDrag::OnDragEvent(engine::Vector2 slideInput) {
  if (OrbitalTransposer* body = orbitalTransposer.Get()) body->xAxisValue -= slideInput.y;
}

}  // namespace game
