/*
 * Moves the object along its looped path by speed times frame time, carrying the rest of a step
 * past each corner it reaches, then places the camera from the new pose. Start puts it on the
 * first corner, which matches next_ beginning at 1, and turns the GPS on after a delay.
 */
#include "content/maptest/MapTestDriver.h"

#include "engine/core/Time.h"
#include "engine/core/math/Quaternion.h"
#include "game/navigation/GPS.h"

namespace content {

void MapTestDriver::Start() {
  if (!path.empty()) transform().SetPosition(path.front());
  Invoke(
      "GPS",
      [this] {
        if (game::GPS* finder = gps.Get()) finder->LigarGPS(gameObject(), destination);
      },
      gpsDelay);
}

void MapTestDriver::Update() {
  if (path.size() < 2) return;
  engine::Transform& self = transform();
  float left = speed * engine::Time::deltaTime();
  // Several corners may pass in one long frame.
  for (int guard = 0; guard < static_cast<int>(path.size()) && left > 0.0F; ++guard) {
    const engine::Vector3 to = path[next_ % path.size()];
    const engine::Vector3 d = to - self.position();
    const float distance = d.magnitude();
    // At a corner already reached the direction is near zero and gives no heading, so the old one
    // stays.
    if (distance > 1e-3F) self.SetRotation(engine::Quaternion::LookRotation(d));
    if (distance > left) {
      self.SetPosition(self.position() + d * (left / distance));
      left = 0.0F;
    } else {
      self.SetPosition(to);
      left -= distance;
      next_ = (next_ + 1) % path.size();
    }
  }
  if (engine::Transform* camera = chaseCamera.Get()) {
    const engine::Vector3 at = self.position();
    camera->SetPosition(at - self.forward() * 16.0F + engine::Vector3{0.0F, 8.0F, 0.0F});
    camera->LookAt(at + self.forward() * 8.0F);
  }
}

}  // namespace content
