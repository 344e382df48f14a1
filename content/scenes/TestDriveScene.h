#pragma once

namespace engine {
class Scene;
}

namespace content {

// A test track to drive the game's car models on: a 600 m square ground with a road, boxes,
// ramps and lamp posts, the kit's chase camera, a speed label and signs in Portuguese and
// Arabic. The first car model starts, dressed from its customisation file; keys 1–3 switch
// models. Arrows or WASD drive, Space is the handbrake, R puts the car back on its wheels.
void BuildTestDriveScene(engine::Scene& scene);

}  // namespace content
