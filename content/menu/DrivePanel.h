#pragma once

#include <functional>
#include <vector>

#include "content/menu/SpawnChoices.h"

namespace engine {
class Transform;
}
namespace game {
class MenuUI;
class PopupAnimations;
}  // namespace game

namespace content::menu {

struct DrivePanel {
  game::PopupAnimations* popup = nullptr;
  // Shows the popup with the place a drive would start from lit.
  std::function<void()> open;
};

// The popup before a drive: one button per starting place (the chosen one lit) and "Dirigir",
// which hands the place to the gameplay scene and starts loading it. Built hidden.
DrivePanel BuildDrivePanel(engine::Transform& canvas, game::MenuUI& menu,
                           const std::vector<SpawnChoice>& choices);

}  // namespace content::menu
