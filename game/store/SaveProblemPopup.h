#pragma once

namespace game {

class Aviso;
class SaveManager;

// Tells the player in `aviso` (OK only) when `save` could not read part of the saved game.
// The listener lives as long as the popup does.
void ShowSaveProblemsIn(SaveManager& save, Aviso& aviso);

}  // namespace game
