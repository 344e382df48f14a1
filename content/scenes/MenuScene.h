#pragma once

namespace engine {
class Scene;
}
namespace game {
class LoadingScreen;
}

namespace content {

// The first scene of a run: the menu with the store stand, garage and paint shop.
void BuildMenuScene(engine::Scene& scene);
// The menu's loading screen alone (it carries itself into the next scene): a replay of a drive
// entered from the menu leaves it the way the drive did.
game::LoadingScreen& BuildMenuLoadingScreen();

}  // namespace content
