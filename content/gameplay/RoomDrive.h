#pragma once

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
  bool join = false;      // drive in a room; false: offline, as ever
  std::string url;        // room server WebSocket URL; empty: the setting
  bool scripted = false;  // drive the car along the scripted path (runs without a player)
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

// The scripted path of a room drive: away from the spawn for a few seconds, leading or
// following by the client's id, then the handbrake until the car stands; then it stands still.
class RoomDriveScript : public engine::Component {
 public:
  static constexpr float kDriveSeconds = 3.5F;   // s of throttle of the leading car
  static constexpr float kFollowSeconds = 4.5F;  // s of throttle of the following car
  static constexpr float kFollowThrottle = 0.55F;
  static constexpr float kSteering = 0.1F;  // of full lock

 protected:
  void Start() override;
  void Update() override;

 private:
  float startTime_ = 0.0F;  // real seconds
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
