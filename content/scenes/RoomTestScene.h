#pragma once

#include <string>

#include "engine/core/Prefab.h"

namespace engine {
class Scene;
}

namespace content {

// What the command line gives the room test scene.
struct RoomTestOptions {
  std::string url;  // room server WebSocket URL; empty: the "roomSocketUrl" room setting
};
RoomTestOptions& RoomTestSettings();

// A floor, a camera, the room client with its debug panel and one networked template (a small
// box car) that moves along a circle while this client owns it.
void BuildRoomTestScene(engine::Scene& scene);

// The object the room scenes put in a room: a box car, long along its heading (z).
engine::Prefab RoomCarTemplate();

}  // namespace content
