#pragma once

#include <functional>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/net/Rooms.h"

namespace game {

// The room browser: asks the room server for its open rooms when it starts, again each time it
// is shown after that and on Refresh, and lists each with its name and occupancy (the rooms open
// and fill while the menu is up). Its entries join nothing; rooms are joined through the room
// client.
class RoomsBrowser : public engine::Component {
 public:
  // Host, port and path of the room list, without a scheme (plain HTTP is used); empty takes
  // the "roomListAddress" room setting.
  std::string ip;
  Rooms server;                         // the list last received
  engine::Prefab roomEntry;             // template of one entry, with a RoomEntry on its root
  engine::Ref<engine::Transform> grid;  // parent of the entries
  // What a click on an entry does with its room; nothing when unset.
  std::function<void(const Room&)> onRoomChosen;

  // The latest request has ended: listed, failed or unreadable.
  bool done() const { return done_; }

  // Asks for the list again; the entries of the last answer go when the new one is listed. A
  // request still under way is dropped, so an old answer never lands after a newer one.
  void Refresh();

  // The URL requested for `address`: http:// in front unless it names its scheme already.
  static std::string RequestUrl(const std::string& address);
  // The list in a room-list body: a JSON array of rooms. Throws for anything else.
  static Rooms Parse(const std::string& body);

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  engine::Routine GetRooms();
  void ClearEntries();
  void Show();

  bool done_ = false;
  bool started_ = false;                                  // the first request has gone (from Start)
  engine::RoutineHandle request_;                         // the request under way
  std::vector<engine::Ref<engine::GameObject>> entries_;  // what the last answer listed
};

}  // namespace game
