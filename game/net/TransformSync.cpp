/*
 * Carries an object's pose from its owner to the copies. Send writes the owner's transform into a
 * packet, Receive stores the arriving pose under the lock, and Update moves a copy's transform
 * towards it. The isLocal checks in Send and Update are opposites, so an object either sends or
 * glides.
 */
#include "game/net/TransformSync.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/net/ClientServer.h"
#include "game/net/Handlers.h"

namespace game {

engine::Vector3 TransformSync::pos() const {
  const std::scoped_lock guard(stateLock);
  return pos_;
}

engine::Vector3 TransformSync::eul() const {
  const std::scoped_lock guard(stateLock);
  return eul_;
}

void TransformSync::Receive(BytePacket& received) {
  // Each vector is read before its lock is taken, so parsing never holds up the main thread.
  const engine::Vector3 position = received.ReadVector3();
  {
    const std::scoped_lock guard(stateLock);
    pos_ = position;
  }
  const engine::Vector3 angles = received.ReadVector3();
  const std::scoped_lock guard(stateLock);
  eul_ = angles;
}

void TransformSync::Send() {
  if (!isLocal()) return;
  engine::Log::Info(id + " Sending.");
  packet.Clear();
  packet.Write(Code(Handlers::UPDATE_OBJECT));
  packet.Write(id);
  packet.Write(transform().position());
  packet.Write(transform().eulerAngles());
  ClientServer::Send(packet, false);
}

void TransformSync::Update() {
  if (isLocal()) return;
  // A frame of 0.02 s gives a step of 0.6 units or degrees.
  const float step = kSmoothingSpeed * engine::Time::deltaTime();
  const engine::Vector3 targetPosition = pos();
  const engine::Vector3 targetAngles = eul();
  engine::Transform& t = transform();
  t.SetPosition(engine::Vector3::MoveTowards(t.position(), targetPosition, step));
  // The angles move as three plain numbers: from 350 to 10 degrees the copy turns back
  // through 180 rather than forward through 0.
  t.SetEulerAngles(engine::Vector3::MoveTowards(t.eulerAngles(), targetAngles, step));
}

}  // namespace game
