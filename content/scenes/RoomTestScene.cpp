/*
 * Puts together a small scene for watching networked objects: a lit floor, a room client with its
 * debug overlay and log report, and a camera above. The same car template goes to the client's
 * store and to the overlay. RoomTestSettings carries the server address into the build, so it has
 * to be filled in before BuildRoomTestScene runs.
 */
#include "content/scenes/RoomTestScene.h"

#include <memory>

#include "content/meshes/Primitives.h"
#include "content/scenes/RoomTestMover.h"
#include "content/scenes/RoomTestReport.h"
#include "engine/core/DebugPanels.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/net/ClientServer.h"
#include "game/net/RoomDebugOverlay.h"
#include "game/net/RoomSettings.h"

namespace content {

namespace {

engine::GameObject& Box(const char* name, engine::Transform* parent, engine::Vector3 position,
                        engine::Vector3 size, const std::shared_ptr<engine::Material>& paint) {
  engine::GameObject& box = engine::GameObject::Create(name, parent);
  box.transform().SetLocalPosition(position);
  box.transform().SetLocalScale(size);
  box.AddComponent<engine::MeshFilter>().sharedMesh() = CubeMesh();
  box.AddComponent<engine::MeshRenderer>().SetSharedMaterial(paint);
  return box;
}

}  // namespace

// The networked object of the test: a box car, long along its heading (z).
engine::Prefab RoomCarTemplate() {
  return engine::Prefab{
      "RoomCar", [](engine::Transform* parent) -> engine::GameObject& {
        // Each car gets materials of its own, so that RoomTestMover can turn one copy blue without
        // recolouring the others.
        auto body = std::make_shared<engine::Material>("Default", "RoomCarBody");
        body->SetColor(engine::Color{0.85F, 0.2F, 0.15F, 1.0F});
        auto cabin = std::make_shared<engine::Material>("Default", "RoomCarCabin");
        cabin->SetColor(engine::Color{0.15F, 0.18F, 0.25F, 1.0F});
        engine::GameObject& car = engine::GameObject::Create("RoomCar", parent);
        // RoomTestMover looks this child up by the name "Body". It reaches from y = 0.15 to 0.75,
        // where the cabin's lower face begins.
        Box("Body", &car.transform(), {0.0F, 0.45F, 0.0F}, {1.8F, 0.6F, 4.0F}, body);
        Box("Cabin", &car.transform(), {0.0F, 1.0F, -0.3F}, {1.5F, 0.5F, 2.0F}, cabin);
        // The template adds no GameObjectSync; until the object has one, the mover does nothing.
        car.AddComponent<RoomTestMover>();
        return car;
      }};
}

// One set of options for the whole process, created on the first call and handed out by reference
// so that callers can change it.
RoomTestOptions& RoomTestSettings() {
  static RoomTestOptions options;
  return options;
}

void BuildRoomTestScene(engine::Scene& /*scene*/) {
  using engine::GameObject;

  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(50.0F, 140.0F, 0.0F));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.intensity = 1.1F;

  auto floorPaint = std::make_shared<engine::Material>("Default", "RoomFloor");
  floorPaint->SetColor(engine::Color{0.5F, 0.53F, 0.5F, 1.0F});
  // The floor needs no collider, as the mover writes positions with y = 0 directly.
  GameObject& floor = GameObject::Create("Floor");
  floor.AddComponent<engine::MeshFilter>().sharedMesh() = PlaneMesh(40.0F, 8.0F);
  floor.AddComponent<engine::MeshRenderer>().SetSharedMaterial(floorPaint);

  const engine::Prefab car = RoomCarTemplate();
  GameObject& roomObject = GameObject::Create("ClientServer");
  auto& client = roomObject.AddComponent<game::ClientServer>();
  const std::string& url = RoomTestSettings().url;
  // An address from the options is used as it stands; an empty one falls back to what RoomSettings
  // makes of the client's default.
  client.url = url.empty() ? game::RoomSettings::SocketUrl(client.url) : url;
  client.store.list.push_back(car);
  roomObject.AddComponent<game::RoomDebugOverlay>().objectTemplate = car;
  roomObject.AddComponent<RoomTestReport>();
  // The rooms panel is what this scene is for: open it on the desktop too.
  engine::Engine::Current().Module<engine::DebugPanels>().open = true;

  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  cameraObject.AddComponent<engine::Camera>().fieldOfView = 50.0F;
  // Looks down on the origin, the centre of all the circles, of which the widest has a radius of 4
  // + 6 = 10.
  cameraObject.transform().SetPosition({0.0F, 22.0F, 17.0F});
  cameraObject.transform().LookAt({0.0F, 0.0F, 0.0F});
}

}  // namespace content
