#pragma once

#include <mutex>

#include "engine/core/math/Vector3.h"
#include "game/net/GameObjectSync.h"

namespace game {

// A networked transform: the owner sends its position and Euler angles ten times a second;
// a copy glides towards the last pose received, at a constant 30 units (or degrees) a second.
class TransformSync : public GameObjectSync {
 public:
  static constexpr float kSmoothingSpeed = 30.0F;  // world units (and degrees) per second

  // Last received position, world space, and Euler angles in degrees.
  engine::Vector3 pos() const;
  engine::Vector3 eul() const;

  // Position x, y, z then Euler angles x, y, z: 24 bytes. A short payload keeps what it read.
  void Receive(BytePacket& received) override;
  // UPDATE_OBJECT with the id and the current world pose, not enqueued. Only the owner sends:
  // a copy's pose is just its view of someone else's object.
  void Send() override;

 protected:
  void Update() override;

 private:
  // Written by Receive on the receiving thread, read by the smoothing on the main thread.
  mutable std::mutex stateLock;
  engine::Vector3 pos_ = engine::Vector3::Zero();
  engine::Vector3 eul_ = engine::Vector3::Zero();
};

}  // namespace game
