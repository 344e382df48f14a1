#pragma once

namespace content {

// Registers every scene of the game, in build order (the menu first), with the current engine.
void RegisterBuildList();

}  // namespace content
