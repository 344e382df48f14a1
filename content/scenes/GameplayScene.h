#pragma once

namespace engine {
class Scene;
}

namespace content {

// The drive: reloads the player's files and holds the coin counter and the way back to the
// menu (the content of the city comes with the world).
void BuildGameplayScene(engine::Scene& scene);

}  // namespace content
