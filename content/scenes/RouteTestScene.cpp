/*
 * Builds a street grid from constants, in two layers that have to agree: the slabs that are drawn
 * and the waypoint graph that the GPS searches. Both place crossing (x, z) at x * kBlock, z *
 * kBlock, so a change to the spacing moves streets, buildings and route together. The car stands
 * by the first crossing and the destination at the last. RouteLineShow, wired up near the end,
 * starts the routing once the scene runs.
 */
#include "content/scenes/RouteTestScene.h"

#include <memory>
#include <string>
#include <vector>

#include "content/cars/CarFactory.h"
#include "content/meshes/Primitives.h"
#include "content/scenes/RouteLineShow.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/navigation/GPS.h"
#include "game/navigation/RouteDrawer.h"

namespace content {
namespace {

constexpr int kSide = 5;            // crossings per side
constexpr float kBlock = 30.0F;     // m between crossings
constexpr float kRoadWidth = 8.0F;  // m
// Height of the waypoints, and so of the route: above the asphalt, whose top lies at about 0.04.
constexpr float kLineHeight = 0.12F;

// Draws a cube scaled to `size` around `centre`. It adds no collider, so streets, buildings and
// the marker are only visible; the floor's box carries the car.
engine::GameObject& Slab(const std::string& name, engine::Vector3 centre, engine::Vector3 size,
                         const std::shared_ptr<engine::Material>& paint) {
  engine::GameObject& slab = engine::GameObject::Create(name);
  slab.transform().SetPosition(centre);
  slab.transform().SetLocalScale(size);
  slab.AddComponent<engine::MeshFilter>().sharedMesh() = CubeMesh();
  slab.AddComponent<engine::MeshRenderer>().SetSharedMaterial(paint);
  return slab;
}

}  // namespace

void BuildRouteTestScene(engine::Scene& /*scene*/) {
  using engine::GameObject;
  using engine::Vector3;

  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(50.0F, 140.0F, 0.0F));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.intensity = 1.1F;

  // Distance between the outermost crossings: 4 gaps of 30 m give 120 m. The floor adds 80 m to
  // that, a 40 m margin on each side.
  const float extent = static_cast<float>(kSide - 1) * kBlock;
  auto grass = std::make_shared<engine::Material>("Default", "Grass");
  grass->SetColor(engine::Color{0.33F, 0.45F, 0.3F, 1.0F});
  GameObject& floor = GameObject::Create("Floor");
  floor.transform().SetPosition({extent * 0.5F, 0.0F, extent * 0.5F});
  floor.AddComponent<engine::MeshFilter>().sharedMesh() = PlaneMesh(extent + 80.0F, 10.0F);
  floor.AddComponent<engine::MeshRenderer>().SetSharedMaterial(grass);
  auto& ground = floor.AddComponent<engine::BoxCollider>();
  ground.size = Vector3{extent + 80.0F, 1.0F, extent + 80.0F};
  // The box is 1 m thick, so lowering its centre by half of that puts its top at y = 0, level with
  // the drawn plane.
  ground.center = Vector3{0.0F, -0.5F, 0.0F};

  // Asphalt along every street of the grid, a hair above the grass.
  auto asphalt = std::make_shared<engine::Material>("Default", "Asphalt");
  asphalt->SetColor(engine::Color{0.2F, 0.2F, 0.22F, 1.0F});
  for (int i = 0; i < kSide; ++i) {
    const float at = static_cast<float>(i) * kBlock;
    // The extra kRoadWidth carries each street half a width past its last crossing, which fills
    // the corners of the grid.
    Slab("Street X", {extent * 0.5F, 0.02F, at}, {extent + kRoadWidth, 0.04F, kRoadWidth}, asphalt);
    // Raised 1 mm more than the streets along x, so the two top faces don't share a plane and
    // flicker where they cross.
    Slab("Street Z", {at, 0.021F, extent * 0.5F}, {kRoadWidth, 0.04F, extent + kRoadWidth},
         asphalt);
  }
  // Blocks between the streets.
  auto concrete = std::make_shared<engine::Material>("Default", "Block");
  concrete->SetColor(engine::Color{0.62F, 0.6F, 0.56F, 1.0F});
  for (int z = 0; z + 1 < kSide; ++z) {
    for (int x = 0; x + 1 < kSide; ++x) {
      // Heights step through 2, 3.5, 5 and 6.5 m: x = 1, z = 0 gives 3 % 4 = 3 and so 6.5 m, while
      // x = 1, z = 1 gives 8 % 4 = 0 and so 2 m.
      const float height = 2.0F + static_cast<float>((x * 3 + z * 5) % 4) * 1.5F;
      Slab("Building",
           {(static_cast<float>(x) + 0.5F) * kBlock, height * 0.5F,
            (static_cast<float>(z) + 0.5F) * kBlock},
           {kBlock - kRoadWidth - 6.0F, height, kBlock - kRoadWidth - 6.0F}, concrete);
    }
  }

  // The waypoint graph: two-way streets, except every other street along x runs one way
  // (towards +x), so the route has to turn where the grid allows it.
  GameObject& gpsObject = GameObject::Create("GPS");
  auto& drawer = gpsObject.AddComponent<game::RouteDrawer>();
  auto line = std::make_shared<engine::Material>("Unlit", "Route line");
  line->SetColor(engine::Color{0.15F, 0.65F, 1.0F, 0.9F});
  drawer.materialLinha = line;
  drawer.larguraLinha = 2.5F;
  auto& gps = gpsObject.AddComponent<game::GPS>();
  std::vector<game::Point> points(static_cast<std::size_t>(kSide * kSide));
  for (int z = 0; z < kSide; ++z) {
    for (int x = 0; x < kSide; ++x) {
      // Row by row numbering; the neighbour lists hold these indices, so i + 1 is the next
      // crossing along x and i + kSide the next along z.
      const int i = z * kSide + x;
      game::Point& point = points[static_cast<std::size_t>(i)];
      point.position = {static_cast<float>(x) * kBlock, kLineHeight,
                        static_cast<float>(z) * kBlock};
      if (x + 1 < kSide) point.neighbours.push_back(i + 1);
      // Only even rows get the link back towards -x, which makes rows 1 and 3 one-way. The bounds
      // checks keep the links of edge crossings inside the grid.
      if (x > 0 && z % 2 == 0) point.neighbours.push_back(i - 1);
      if (z + 1 < kSide) point.neighbours.push_back(i + kSide);
      if (z > 0) point.neighbours.push_back(i - kSide);
    }
  }
  // A slow crossing the route goes round.
  constexpr std::size_t kSlowCrossing = kSide + 1;
  // Index 6 is the crossing at x = 1, z = 1, or (30, 30) in metres.
  points[kSlowCrossing].weight = 100000;
  gps.points = std::move(points);

  const auto factory = std::make_shared<const CarFactory>();
  GameObject& car = factory->Build(0);
  car.name = "Car";
  // 4 m short of crossing 0 and facing +z, up the first street.
  car.transform().SetPositionAndRotation({0.0F, 0.05F, -4.0F}, engine::Quaternion::Euler(0, 0, 0));
  GameObject& destination = GameObject::Create("Destino");
  destination.transform().SetPosition({extent, 0.0F, extent});
  Slab("Destination marker", {extent, 1.5F, extent}, {1.5F, 3.0F, 1.5F}, line);

  auto& show = GameObject::Create("Route line show").AddComponent<RouteLineShow>();
  // RouteLineShow reads these in Start, so they have to be set before the component starts.
  show.gps = gps;
  show.origin = car;
  show.destination = destination;

  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 50.0F;
  cameraObject.transform().SetPosition({extent * 0.5F, 95.0F, -62.0F});
  // Aims from the position set just above, so it has to come after it. The target lies a little
  // nearer than the middle of the grid.
  cameraObject.transform().LookAt({extent * 0.5F, 0.0F, extent * 0.42F});
}

}  // namespace content
