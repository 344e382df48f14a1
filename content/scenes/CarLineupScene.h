#pragma once

namespace engine {
class Scene;
}

namespace content {

// The three car models side by side on a plain floor, each dressed from its customisation
// file, seen from the front three-quarter: the picture of the cars in the README.
void BuildCarLineupScene(engine::Scene& scene);

}  // namespace content
