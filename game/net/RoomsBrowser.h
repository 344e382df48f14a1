#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/net/Rooms.h"

namespace game {

// The room browser: asks the room server for its open rooms when it starts and lists each with
// its name and occupancy. Its entries join nothing; rooms are joined through the room client.
class RoomsBrowser : public engine::Component {
 public:
  // Host, port and path of the room list, without a scheme (plain HTTP is used); empty takes
  // the "roomListAddress" room setting.
  std::string ip;
  Rooms server;                         // the list last received
  engine::Prefab roomEntry;             // template of one entry, with a RoomEntry on its root
  engine::Ref<engine::Transform> grid;  // parent of the entries

  // The request has ended: listed, failed or unreadable.
  bool done() const { return done_; }

  // The URL requested for `address`: http:// in front unless it names its scheme already.
  static std::string RequestUrl(const std::string& address);
  // The list in a room-list body: a JSON array of rooms. Throws for anything else.
  static Rooms Parse(const std::string& body);

 protected:
  void Start() override;

 private:
  engine::Routine GetRooms();
  void Show();

  bool done_ = false;
};

}  // namespace game
