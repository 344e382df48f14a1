#pragma once

namespace engine {
class Transform;
}
namespace game {
class CustomButton;
}

namespace content::menu {

// The "Salas" popup: the room browser's list of open rooms with their occupancy, asked for the
// first time the popup is shown, and a status line while it is empty. A room of the list, or
// "Entrar", starts the drive in a room (a full one says so and starts it offline); building
// the menu makes the next drive offline again. `opener` shows it.
void BuildRoomsPanel(engine::Transform& canvas, game::CustomButton& opener);

}  // namespace content::menu
