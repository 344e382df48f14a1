#pragma once

#include "engine/core/Component.h"
#include "engine/core/DebugPanels.h"
#include "engine/core/Prefab.h"

namespace engine {
class DebugGui;
}

namespace game {

// The rooms debug panel: shows whether the room client is connected, joins a random room and,
// once in one, adds a networked copy of `objectTemplate` at the origin.
class RoomDebugOverlay : public engine::Component {
 public:
  static constexpr const char* kTitle = "Rooms";
  static constexpr const char* kJoinButton = "Entrar (Random Room)";
  static constexpr const char* kAddButton = "AddObject";
  // Offered while the client is not connected (one that does not connect by itself, as in the
  // menu, where opening a socket on every launch would be wrong).
  static constexpr const char* kConnectButton = "Conectar";

  engine::Prefab objectTemplate;  // one of the room client's templates

  // The panel's content for one frame.
  void Draw(engine::DebugGui& gui);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void AddObject();

  engine::DebugPanels::Id panel_ = 0;
  int pendingAdds_ = 0;  // presses waiting for the update phase, which may build objects
};

}  // namespace game
