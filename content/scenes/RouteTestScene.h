#pragma once

namespace engine {
class Scene;
}

namespace content {

// A small grid of streets with a car at one corner and the GPS routing it to the far corner:
// the route line lies on the ground, seen from above and behind the car.
void BuildRouteTestScene(engine::Scene& scene);

}  // namespace content
