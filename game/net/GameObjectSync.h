#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/net/BytePacket.h"

namespace game {

// Base of a networked object: its network identity, the registration of an own object with
// the room, and a repeating send of its state every 0.1 s while enabled.
class GameObjectSync : public engine::Component {
 public:
  static constexpr float kSendPeriod = 0.1F;  // seconds

  std::string id;                   // given by the room server; empty until registered
  std::string owner;                // client id of the owning client
  std::int32_t templateIndex = -1;  // position of the template in the room's template list
  BytePacket packet;                // this object's send buffer, rebuilt for every message
  bool registered = false;          // the registration steps have finished

  // Whether the repeating send is off; switching it on sends at once, then every 0.1 s.
  bool stopInvoke() const { return stopInvoke_; }
  void SetStopInvoke(bool stop);

  // The owner is this client (exact comparison with the room client's id).
  bool isLocal() const;

  void SetID(std::string newId) { id = std::move(newId); }
  // Switches the send off, records `index` and starts registering as an own object: once the
  // room is joined it is announced, and once the server's echo gives it an id it sends.
  void Register(std::int32_t index);
  // The room client's session was renewed under `newOwner`: the old id is void. The object
  // stays local (its owner follows the client's new id), sends nothing until the new session
  // gives it an id, and registers again once the room is joined.
  void RegisterAgain(std::string newOwner);

  // Reads this object's state from an UPDATE_OBJECT payload (cursor on the first state field).
  // Runs on the thread that delivers the message; the registry's lock is held meanwhile.
  virtual void Receive(BytePacket& /*received*/) {}
  // Builds and sends this object's state.
  virtual void Send() {}

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine Registration();

  bool stopInvoke_ = true;
  std::string nameBeforeId_;  // the object's name before registration added the id to it
  engine::RoutineHandle registration_{};
};

}  // namespace game
