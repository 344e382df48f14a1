/*
 * Assembles the city scenes: the generated streets, a player car, police cars, sun, camera and
 * minimap. BuildCityChase is the common core: it builds the city, puts the player on the first
 * spawn point and police on lane waypoints around it, and returns pointers that the scene builders
 * use for camera, autopilot and minimap. Police placement runs through PoliceSpots, which both
 * BuildPolice and BuildInterceptors call, so that the second can continue where the first stopped.
 * The chase has to exist before the minimap, which needs its manager and police list.
 */
#include "content/scenes/CityScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "content/cars/CarFactory.h"
#include "content/city/CityBuilder.h"
#include "content/city/CityLayout.h"
#include "content/city/CityMap.h"
#include "content/city/LaneAutopilot.h"
#include "content/meshes/Primitives.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/car/CarSounds.h"
#include "game/car/CustomInput.h"
#include "game/car/Customs.h"
#include "game/flow/GameOptions.h"
#include "game/gameplay/CopAiControl.h"
#include "game/gameplay/CopMarker.h"
#include "game/gameplay/PursuitAIConfig.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/PursuitDriver.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/MinimapController.h"
#include "kit/CameraController.h"
#include "kit/CarController.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// Model indices passed to CarFactory::Build; the police one also indexes models(), so both uses
// must mean the same car.
constexpr int kPlayerModel = 0;
constexpr int kPoliceModel = 2;
// Used both to render the picture and as the minimap's scale; if the two differed, cars would be
// shown off their streets. The 2048 m across fall on a map 1024 units wide, 2 m a unit before
// zoom.
constexpr float kMapHalfExtent = 1024.0F;  // m the map picture spans from the middle

// Does not return null: a failed load is logged and replaced by a default config. Each call loads
// again, so the builders call it once and let their cars share the result.
std::shared_ptr<const game::PursuitAIConfig> PoliceSettings() {
  std::optional<game::PursuitAIConfig> loaded =
      engine::Resources::Load<game::PursuitAIConfig>("AI/PursuitAI");
  if (!loaded) {
    engine::Log::Warning("AI/PursuitAI could not be loaded; the police use the defaults");
    return std::make_shared<game::PursuitAIConfig>();
  }
  return std::make_shared<game::PursuitAIConfig>(*loaded);
}

// Police livery: dark blue body, white-tinted glass, a light bar on the roof.
void DressAsPolice(GameObject& car, const CarModel& model) {
  // A car without Customs keeps its own colours but still gets the light bar below.
  if (auto* customs = car.GetComponent<game::Customs>()) {
    customs->items.colors.paint = Color{0.05F, 0.08F, 0.22F, 1.0F};
    customs->items.colors.wheels = Color{0.2F, 0.2F, 0.22F, 1.0F};
  }
  // The cube and the two lamp materials are static, so they are made for the first police car and
  // shared by the later ones, which lets the renderer batch the bars. Changing one of them would
  // change it on every police car.
  static const std::shared_ptr<engine::Mesh> cube = CubeMesh();
  const auto lamp = [](const char* name, Color color) {
    auto material = std::make_shared<engine::Material>("Default", name);
    material->SetColor(color);
    return material;
  };
  static const auto red = lamp("PoliceRed", {0.95F, 0.08F, 0.05F, 1.0F});
  static const auto blue = lamp("PoliceBlue", {0.1F, 0.25F, 1.0F, 1.0F});
  const float roof = model.roofHeight;
  // Two halves: red at x -0.3, blue at 0.3. Each is 0.55 wide, which leaves a 0.05 gap in the
  // middle, and at 0.15 high with its centre 0.08 above the roof it clears the roof by 0.005.
  for (const float side : {-1.0F, 1.0F}) {
    GameObject& bar = GameObject::Create("LightBar", &car.transform());
    bar.transform().SetLocalPosition({side * 0.3F, roof + 0.08F, -0.2F});
    bar.transform().SetLocalScale({0.55F, 0.15F, 0.3F});
    bar.AddComponent<engine::MeshFilter>().sharedMesh() = cube;
    bar.AddComponent<engine::MeshRenderer>().SetSharedMaterial(side < 0.0F ? red : blue);
  }
}

// The lane waypoints nearest `from` but at least 40 m off and 25 m apart, one per car: the
// police start on the streets round the player, where its trail will be.
std::vector<std::size_t> PoliceSpots(const CityLayout& city, Vector3 from, int count, bool hidden) {
  std::vector<std::size_t> order;
  // A hidden start needs 150 m instead of 40 m, besides the road test below.
  const float nearest = hidden ? 150.0F : 40.0F;
  // Off every road line through `from`: the blocks stand between.
  const float across = city.settings.roadWidth;
  for (std::size_t i = 0; i < city.waypoints.size(); ++i) {
    const Vector3 p = city.waypoints[i].position;
    const float d = Vector3::Distance(p, from);
    // Waypoints whose weight is not 1 are left out, as are those beyond 600 m, so the result can
    // be shorter than `count` or even empty.
    if (city.waypoints[i].weight != 1 || d < nearest || d > 600.0F) continue;
    // Roads are taken to run along X and Z. With `from` at the origin and a road 12 m wide, a
    // waypoint at (5, 200) is dropped because it lies in the same strip, while one at (60, 200)
    // stays.
    if (hidden && (std::fabs(p.x - from.x) < across || std::fabs(p.z - from.z) < across)) continue;
    order.push_back(i);
  }
  const auto distance = [&](std::size_t i) {
    return Vector3::Distance(city.waypoints[i].position, from);
  };
  // Stable, so waypoints at equal distance keep their index order and the same city and position
  // give the same spots.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });
  std::vector<std::size_t> spots;
  // Greedy, nearest first: a waypoint is taken if it is more than 25 m from those already taken. A
  // larger `count` therefore only appends to the spots a smaller one gives, which
  // BuildInterceptors relies on.
  for (const std::size_t i : order) {
    if (static_cast<int>(spots.size()) == count) break;
    const bool apart = std::all_of(spots.begin(), spots.end(), [&](std::size_t s) {
      return Vector3::Distance(city.waypoints[s].position, city.waypoints[i].position) > 25.0F;
    });
    if (apart) spots.push_back(i);
  }
  return spots;
}

// Yaw in degrees from the waypoint towards its first neighbour, measured from +Z towards +X: a
// neighbour straight along +X gives 90. The waypoint must have at least one neighbour, since
// front() is read unchecked.
float HeadingAlong(const CityLayout& city, std::size_t waypoint) {
  const CityWaypoint& w = city.waypoints[waypoint];
  const Vector3 d =
      city.waypoints[static_cast<std::size_t>(w.neighbours.front())].position - w.position;
  return std::atan2(d.x, d.z) * 57.2957795F;
}

}  // namespace

// The city must have a spawn point, because the first is read unchecked. The police may number
// fewer than `policeCount` when too few waypoints qualify. With `playerControlled` false something
// else has to drive the player's car, as the autopilot does in the demo.
CityChase BuildCityChase(const CityLayout& city, int policeCount, bool playerControlled) {
  CityChase chase;
  BuildCity(city);
  chase.manager = &GameObject::Create("TargetManager").AddComponent<game::TargetManager>();

  const CarFactory factory;
  const CitySpawn& start = city.spawnPoints.front();
  GameObject& playerObject = factory.Build(kPlayerModel);
  // Placed 0.1 m above the spawn point so that the car does not start in the road surface; the
  // police cars get the same lift.
  playerObject.transform().SetPositionAndRotation(
      start.position + Vector3{0.0F, 0.1F, 0.0F},
      engine::Quaternion::Euler(0.0F, start.heading, 0.0F));
  chase.player = playerObject.GetComponent<kit::CarController>();
  chase.player->playerControlled = playerControlled;
  chase.manager->target = engine::Ref<kit::VehicleController>(*chase.player);
  chase.police = BuildPolice(city, factory, start.position, policeCount);
  return chase;
}

namespace {

// A police car in livery on lane waypoint `spot`, facing along its lane.
GameObject& PoliceCar(const CityLayout& city, const CarFactory& factory, std::size_t spot) {
  GameObject& car = factory.Build(kPoliceModel);
  car.name = "Police";
  car.transform().SetPositionAndRotation(
      city.waypoints[spot].position + Vector3{0.0F, 0.1F, 0.0F},
      engine::Quaternion::Euler(0.0F, HeadingAlong(city, spot), 0.0F));
  // The car is not to follow the player's input; the callers add the component that drives it.
  car.GetComponent<kit::CarController>()->playerControlled = false;
  DressAsPolice(car, factory.models()[kPoliceModel]);
  return car;
}

// The siren sounds while the driver is after the player.
void GiveSiren(GameObject& car, game::PursuitDriver& driver) {
  // Takes the common base PursuitDriver, so both kinds of police driver can use it. The condition
  // holds a ref and tests it before reading InPursuit, so it gives false once the driver is gone.
  if (auto* sounds = car.GetComponent<game::CarSounds>()) {
    sounds->sirenWhen = [cop = engine::Ref<game::PursuitDriver>(driver)] {
      return cop && cop->InPursuit;
    };
  }
}

}  // namespace

// Cars come out nearest first, in the order of the spots. The pointers do not own the drivers,
// which belong to their cars.
std::vector<game::PursuitAIControl*> BuildPolice(const CityLayout& city, const CarFactory& factory,
                                                 Vector3 around, int count, bool hidden) {
  std::vector<game::PursuitAIControl*> police;
  const std::shared_ptr<const game::PursuitAIConfig> settings = PoliceSettings();
  for (const std::size_t spot : PoliceSpots(city, around, count, hidden)) {
    GameObject& car = PoliceCar(city, factory, spot);
    auto& driver = car.AddComponent<game::PursuitAIControl>();
    GiveSiren(car, driver);
    driver.settings = settings;
    driver.aifov.fovAngle = 50.0F;
    driver.aifov.maxDistance = 120.0F;
    // A bit mask with one bit for each layer number: layers 3 and 5, for example, would give 8 +
    // 32 = 40.
    driver.obstacles = 1 << CityLayout::kSolidLayer | 1 << CityLayout::kTrafficLayer;
    police.push_back(&driver);
  }
  return police;
}

// Skips the first `after` spots, the ones BuildPolice takes when called with that count and the
// same city, `around` and `hidden`; with other arguments the two groups could overlap. For `after`
// 4 and `count` 2, six spots are asked for and the last two used. If only five exist, one car is
// built, and with four or fewer none.
std::vector<game::CopAiControl*> BuildInterceptors(const CityLayout& city,
                                                   const CarFactory& factory, Vector3 around,
                                                   int after, int count, bool hidden) {
  std::vector<game::CopAiControl*> police;
  const std::shared_ptr<const game::PursuitAIConfig> settings = PoliceSettings();
  const std::vector<std::size_t> spots = PoliceSpots(city, around, after + count, hidden);
  // Clamped before the loop because a negative value converted to size_t would become a huge
  // index.
  for (std::size_t i = static_cast<std::size_t>(std::max(after, 0)); i < spots.size(); ++i) {
    GameObject& car = PoliceCar(city, factory, spots[i]);
    auto& driver = car.AddComponent<game::CopAiControl>();
    GiveSiren(car, driver);
    driver.settings = settings;
    police.push_back(&driver);
  }
  return police;
}

namespace {

// No position is set: a directional light shines the same way everywhere, so only its rotation
// counts.
void BuildSun() {
  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(48.0F, -35.0F, 0.0F));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.color = Color{1.0F, 0.96F, 0.88F, 1.0F};
  light.intensity = 1.1F;
  light.shadows = engine::LightShadows::kSoft;
}

// The minimap at the bottom left: the city's map picture turning with the car, the police as
// blinking icons.
void BuildMinimap(const CityLayout& city, const CityChase& chase) {
  GameObject& canvasObject = GameObject::CreateWith<engine::RectTransform>("Hud");
  canvasObject.AddComponent<engine::Canvas>().matchWidthOrHeight() = 0.5F;
  // Anchored to the lower left corner: a square of 340 centred at (200, 200) leaves a margin of
  // 30. The window inside is 320, so the frame's dark colour shows as a border of 10.
  engine::RectTransform& frame = engine::RectTransform::CreateChild(
      "MinimapFrame", canvasObject.transform(), {200.0F, 200.0F}, {340.0F, 340.0F});
  frame.SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
  frame.gameObject().AddComponent<engine::Image>().color() = Color{0.05F, 0.06F, 0.08F, 0.85F};
  engine::RectTransform& window =
      engine::RectTransform::CreateChild("Minimap", frame, {}, {320.0F, 320.0F});
  // The map is far larger than the window, so without the mask it would spill over the rest of the
  // screen.
  window.gameObject().AddComponent<engine::RectMask>();
  engine::RectTransform& map =
      engine::RectTransform::CreateChild("Map", window, {}, {1024.0F, 1024.0F});
  const CityMap picture = CityMap::Render(city, 1024, kMapHalfExtent);
  map.gameObject().AddComponent<engine::Image>().sprite() =
      engine::Sprite(engine::Texture::FromPixels(picture.width, picture.height, picture.rgba));
  // A child of the map, so the icons move, turn and scale with it. Anchors, pivot and position all
  // sit at the map's lower left corner and the size is the same, so the layer covers the map
  // exactly.
  engine::RectTransform& icons =
      engine::RectTransform::CreateChild("Icons", map, {}, {1024.0F, 1024.0F});
  icons.SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
  icons.SetPivot({0.0F, 0.0F});
  icons.SetAnchoredPosition({0.0F, 0.0F});

  // At the world's origin: the controller measures the car from its own position.
  auto& minimap =
      engine::GameObject::Create("MinimapController").AddComponent<game::MinimapController>();
  minimap.map = engine::Ref<engine::RectTransform>(map);
  minimap.iconsRect = engine::Ref<engine::Transform>(icons);
  minimap.scale = kMapHalfExtent;
  minimap.zoom = 2.5F;
  // The manager gets the minimap here, after BuildCityChase has created it; `chase` is const, but
  // the objects it points to may still be changed.
  chase.manager->minimap = engine::Ref<game::MinimapController>(minimap);

  // One icon for each car in the chase's list, so police built later need icons of their own. The
  // marker is given the icon's parts and the car's transform to follow.
  for (game::PursuitAIControl* police : chase.police) {
    engine::RectTransform& icon =
        engine::RectTransform::CreateChild("CopIcon", icons, {}, {14.0F, 14.0F});
    engine::RectTransform& spot =
        engine::RectTransform::CreateChild("Spot", icon, {}, {14.0F, 5.0F});
    spot.gameObject().AddComponent<engine::Image>().color() = Color::White();
    engine::RectTransform& light =
        engine::RectTransform::CreateChild("Light", icon, {}, {8.0F, 8.0F});
    auto& marker = icon.gameObject().AddComponent<game::CopMarker>();
    marker.rect = engine::Ref<engine::RectTransform>(icon);
    marker.indicator = engine::Ref<engine::Image>(light.gameObject().AddComponent<engine::Image>());
    marker.spot = engine::Ref<engine::Image>(*spot.gameObject().GetComponent<engine::Image>());
    marker.target = engine::Ref<engine::Transform>(police->transform());
  }
  // The player: a fixed arrow in the middle of the window (the map turns under it).
  engine::RectTransform& arrow =
      engine::RectTransform::CreateChild("Player", window, {}, {14.0F, 20.0F});
  arrow.gameObject().AddComponent<engine::Image>().color() = Color{1.0F, 0.85F, 0.2F, 1.0F};
}

// The tag marks this as the main camera. Its position is left to the caller, which adds a follow
// controller or sets it directly.
engine::Camera& MainCamera(float farClip) {
  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 60.0F;
  camera.nearClipPlane = 0.3F;
  camera.farClipPlane = farClip;
  camera.backgroundColor = Color{0.55F, 0.68F, 0.85F, 1.0F};
  return camera;
}

}  // namespace

void BuildCityScene(engine::Scene& /*scene*/) {
  game::GameOptions::ApplyStored();  // the player's graphics options, also when started alone
  // A local is enough here, since nothing built below is handed the layout to keep; the demo scene
  // differs.
  const CityLayout city = CityLayout::Generate(kCitySeed);
  BuildSun();
  const CityChase chase = BuildCityChase(city, 6, true);
  GameObject::Create("Controls").AddComponent<game::CustomInput>();
  engine::Camera& camera = MainCamera(1200.0F);
  auto& follow = camera.gameObject().AddComponent<kit::CameraController>();
  follow.distance = 7.5F;
  follow.height = 2.6F;
  // The camera is not given a car here: it is registered with the manager, which already holds the
  // player as its target.
  chase.manager->initializers.emplace_back(follow);
  BuildMinimap(city, chase);
}

void BuildCityDemoScene(engine::Scene& /*scene*/) {
  game::GameOptions::ApplyStored();  // the player's graphics options, also when started alone
  // Shared, because the autopilot keeps the layout and reads it after this function has returned.
  auto city = std::make_shared<const CityLayout>(CityLayout::Generate(kCitySeed));
  BuildSun();
  const CityChase chase = BuildCityChase(*city, 6, false);
  // The chase is already on: every police car has been told where the player is.
  for (game::PursuitAIControl* police : chase.police)
    police->InPursuit = true;
  // Added to the player's car, which was built with playerControlled off so that the autopilot
  // does the driving.
  auto& pilot = chase.player->gameObject().AddComponent<LaneAutopilot>();
  pilot.city = city;
  pilot.car = engine::Ref<kit::CarController>(*chase.player);
  // The camera rides behind the police car that starts nearest, looking up the street after
  // the player.
  engine::Camera& camera = MainCamera(1200.0F);
  auto& follow = camera.gameObject().AddComponent<kit::CameraController>();
  follow.distance = 9.0F;
  follow.height = 3.5F;
  // The list is sorted nearest first, so front() is the closest car. With no police the camera is
  // left without a car to follow.
  if (!chase.police.empty()) {
    follow.Initialize(engine::Ref<kit::VehicleController>(
        chase.police.front()->GetComponent<kit::CarController>()));
  }
  BuildMinimap(*city, chase);
}

void BuildCityOverviewScene(engine::Scene& /*scene*/) {
  const CityLayout city = CityLayout::Generate(kCitySeed);
  BuildSun();
  // The result is dropped: the objects stay in the scene, and this view has no minimap, follow
  // camera or autopilot that would need the pointers.
  BuildCityChase(city, 6, false);
  // The whole draw distance of the top quality level, for a view this far out.
  engine::Platform::qualityLevel() = 5;
  engine::Camera& camera = MainCamera(1200.0F);
  // A fixed view from 330 m up. The point looked at is about 707 m away, well inside the far plane
  // of 1200, so streets beyond it are drawn too.
  camera.transform().SetPosition({-260.0F, 330.0F, -360.0F});
  camera.transform().LookAt({140.0F, 0.0F, 120.0F});
}

}  // namespace content
