#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Transform;
}
namespace game {
class GameStoreScriptable;
class PauseUI;
class TargetManager;
}  // namespace game

namespace content {

// What the next drive does with a room: chosen in the menu's "Salas", or on the command line.
struct RoomDriveChoice {
  bool join = false;  // drive in a room; false: offline, as ever
  std::string url;    // room server WebSocket URL; empty: the setting
  std::string room;   // the room picked from the list; empty: whichever has a place
  // A scripted drive without a player: steps the player's car every frame (the app's route
  // pilot). Empty: the player drives.
  std::function<void()> pilot;
};
RoomDriveChoice& RoomDriveSettings();

struct RoomDriveParts {
  std::shared_ptr<const game::GameStoreScriptable> catalog;  // the cars, in template order
  game::TargetManager* manager = nullptr;
  engine::Transform* hud = nullptr;       // a full-screen rect of the driving interface
  engine::Transform* mapIcons = nullptr;  // the minimap's icon layer
  game::PauseUI* pause = nullptr;
};

// The room part of the drive, when RoomDriveSettings() asks for one: the room client (which
// joins at once), the player's car on the room, the other players' cars built from the catalog
// as kinematic bodies, their name tags and blips, and the room in the pause panel.
void BuildRoomDrive(const RoomDriveParts& parts);

// The summary of a scripted room drive: "own car: …", one "remote car …" a car, then
// "remote cars seen: N". Empty outside a room drive.
std::vector<std::string> RoomDriveSummary();

// Runs the scripted drive's pilot (RoomDriveChoice::pilot) every frame.
class RoomDriveScript : public engine::Component {
 public:
  std::function<void()> pilot;

 protected:
  void Update() override;
};

// Logs where every car of the room is, once a second: "room car OWNER MODEL #RRGGBB at X Y Z"
// (own car as "own"), for scripted checks that compare two players' views.
class RoomCarsReport : public engine::Component {
 public:
  float period = 0.5F;  // s

 protected:
  void Start() override;
};

}  // namespace content
