#pragma once

namespace engine {
class Scene;
}

namespace content {

// A small city for trying the maps: a car driving a loop past three places with the GPS on.
// "MapTest" shows the driving view with the minimap; "FullMapTest" the full map opened.
void BuildMapTestScene(engine::Scene& scene);
void BuildFullMapTestScene(engine::Scene& scene);

}  // namespace content
