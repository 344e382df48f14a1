#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace game {

class GameStoreScriptable;

// The room-name form: the connect button is usable once the typed name is long enough.
class GameManagerws : public engine::Component {
 public:
  static constexpr int kMinNameLength = 3;  // characters

  engine::Ref<engine::InputField> inputSala;
  engine::Ref<engine::Button> btnConectar;
  engine::Ref<engine::Button> btnSpawn;
  engine::Ref<engine::Transform> spawn;
  std::shared_ptr<const GameStoreScriptable> gameCatalog;

  // Not wired: rooms are joined through the room client.
  void Conectar() {}
  void Spawn() {}

 protected:
  void Update() override;
};

}  // namespace game
