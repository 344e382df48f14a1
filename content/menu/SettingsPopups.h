#pragma once

namespace engine {
class Transform;
}
namespace game {
class CustomButton;
}

namespace content::menu {

// The options' second and third pages, as popups over the menu: "Som e tela" (volumes, window
// mode, resolution, vsync, frame cap) opened by `settingsOpener`, and "Teclas" (the drive
// keys) opened by `keysOpener`.
void BuildSettingsPopups(engine::Transform& canvas, game::CustomButton& settingsOpener,
                         game::CustomButton& keysOpener);

}  // namespace content::menu
