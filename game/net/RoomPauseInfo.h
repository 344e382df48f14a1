#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace game {

// The room part of the pause panel: the room's name and who is driving in it.
class RoomPauseInfo : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  std::string ownName;  // this player's login name

  // "Sala: NAME" and the players, this one first; "Conectando à sala..." until joined.
  std::string Describe() const;

 protected:
  void Update() override;
};

}  // namespace game
