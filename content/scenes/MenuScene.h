#pragma once

namespace engine {
class Scene;
}

namespace content {

// The first scene of a run: the menu with the store stand, garage and paint shop.
void BuildMenuScene(engine::Scene& scene);

}  // namespace content
