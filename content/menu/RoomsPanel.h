#pragma once

namespace engine {
class Transform;
}
namespace game {
class CustomButton;
}

namespace content::menu {

// The "Salas" popup: the room browser's list of open rooms with their occupancy, asked for the
// first time the popup is shown, and a status line while it is empty. The entries join nothing:
// rooms are joined from the rooms debug panel. `opener` shows it.
void BuildRoomsPanel(engine::Transform& canvas, game::CustomButton& opener);

}  // namespace content::menu
