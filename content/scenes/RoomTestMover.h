#pragma once

#include "engine/core/Component.h"

namespace content {

// Drives an own networked object round a circle about the origin, facing the way it goes, so
// its state changes with every send. Copies of other clients' objects are left to the sync and
// painted blue, so a picture tells them from this client's own red one.
class RoomTestMover : public engine::Component {
 public:
  float radius = 4.0F;         // metres; each owner adds 0, 2, 4 or 6 to it
  float angularSpeed = 45.0F;  // degrees per second

 protected:
  void Update() override;

 private:
  void PaintAsCopy();

  float angle_ = -1.0F;  // degrees; negative until the start is chosen
  bool painted_ = false;
};

}  // namespace content
