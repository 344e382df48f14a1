#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}
namespace game {
class StoreUI;
}

namespace content::menu {

// The store's select button says whether the car on the stand is already the one to drive.
class SelectedCarLabel : public engine::Component {
 public:
  engine::Ref<game::StoreUI> store;
  engine::Ref<engine::Text> label;

  static constexpr const char* kSelect = "Selecionar";
  static constexpr const char* kSelected = "Selecionado";

 protected:
  void Update() override;
};

}  // namespace content::menu
