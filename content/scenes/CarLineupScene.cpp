/*
 * Sets up a still scene with a sun, a floor with a collider, one car for each of the factory's
 * models and a camera looking down on them. The cars stand in rows of three that the camera sees
 * from the front, so the row spacing and the camera's place have to be changed together.
 */
#include "content/scenes/CarLineupScene.h"

#include <algorithm>

#include <memory>

#include "content/cars/CarFactory.h"
#include "content/meshes/Primitives.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace content {

void BuildCarLineupScene(engine::Scene& /*scene*/) {
  using engine::GameObject;

  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(45.0F, 150.0F, 0.0F));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.intensity = 1.15F;
  light.shadows = engine::LightShadows::kSoft;

  auto floorPaint = std::make_shared<engine::Material>("Default", "Floor");
  floorPaint->SetColor(engine::Color{0.55F, 0.56F, 0.58F, 1.0F});
  GameObject& floor = GameObject::Create("Floor");
  floor.AddComponent<engine::MeshFilter>().sharedMesh() = PlaneMesh(80.0F, 8.0F);
  floor.AddComponent<engine::MeshRenderer>().SetSharedMaterial(floorPaint);
  auto& ground = floor.AddComponent<engine::BoxCollider>();
  // The box is 1 m thick and centred at -0.5, so its top lies at y = 0, level with the visible
  // floor.
  ground.size = engine::Vector3{80.0F, 1.0F, 80.0F};
  ground.center = engine::Vector3{0.0F, -0.5F, 0.0F};

  const auto factory = std::make_shared<const CarFactory>();
  const int count = static_cast<int>(factory->models().size());
  // Rows of three, the later rows further back, so every model stays in view.
  constexpr int kPerRow = 3;
  for (int i = 0; i < count; ++i) {
    const int row = i / kPerRow;
    // The last row may be short and is centred by its own count. With four models the first row
    // gets columns 1, 0 and -1 (x = 4.2, 0, -4.2), and the fourth car stands alone at x = 0, z =
    // -7.
    const int inRow = std::min(kPerRow, count - row * kPerRow);
    const float column = 0.5F * static_cast<float>(inRow - 1) - static_cast<float>(i % kPerRow);
    GameObject& car = factory->Build(i);
    car.transform().SetPositionAndRotation({column * 4.2F, 0.05F, static_cast<float>(row) * -7.0F},
                                           engine::Quaternion::Euler(0.0F, -35.0F, 0.0F));
  }

  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 36.0F;
  cameraObject.transform().SetPosition({0.0F, 8.0F, 14.0F});
  // The aim is worked out from the camera's position, so the position is set first.
  cameraObject.transform().LookAt({0.0F, 0.0F, -3.2F});
}

}  // namespace content
