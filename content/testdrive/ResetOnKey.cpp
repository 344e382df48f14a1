/*
 * Polls one key per frame and resets the assigned vehicle when it goes down.
 */
#include "content/testdrive/ResetOnKey.h"

#include "engine/input/Input.h"
#include "kit/VehicleController.h"

namespace content {

void ResetOnKey::Update() {
  if (vehicle && engine::Input::GetKeyDown(key)) vehicle->Reset();
}

}  // namespace content
