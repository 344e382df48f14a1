/*
 * Builds two scenes for trying the map and navigation parts on a generated city: one with a car
 * driving a loop under a turning minimap, one with a full-screen map and a standing car. Both
 * first lay out the same world and street graph, then put a map picture on a canvas with an icon
 * layer, a route line and a controller over it. World metres (x, z) become map units (x, y) at 512
 * ÷ kScale, and the ground, route, icons and pins agree only while they share that factor. The
 * icon layer has to exist before the route, which places its marker there and its line underneath.
 */
#include "content/scenes/MapTestScene.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/maptest/MapPictures.h"
#include "content/maptest/MapTestDriver.h"
#include "content/meshes/Primitives.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiLineRenderer.h"
#include "game/navigation/BlipInteractionButton.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/navigation/GPS.h"
#include "game/navigation/InteractiveMap.h"
#include "game/navigation/MapButton.h"
#include "game/navigation/Marker.h"
#include "game/navigation/MinimapController.h"
#include "game/navigation/MinimapNodes.h"
#include "game/navigation/RouteDrawer.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

constexpr float kScale = 1000.0F;  // m from the city's centre to the map's edge
constexpr float kStreet = 100.0F;  // m between streets
constexpr int kMapPixels = 1024;   // the map picture, one pixel per map unit
// Used both as a layer number on the car and, shifted, as the mask by which the places pick it
// out.
constexpr int kPlayerLayer = 3;    // the player's car
constexpr float kMinimapZoom = 1.6F;
const Color kRouteColour{0.12F, 0.42F, 1.0F, 1.0F};

// A reference to the function carries no default arguments, so calls give all four: name, parent,
// position and size.
constexpr auto& Rect = RectTransform::CreateChild;

struct Place {
  // Also a key: BuildPlaces compares it with "CarShop" to pick the shop, so renaming that entry
  // leaves carShopBlip unset.
  const char* name;
  const char* title;
  Vector3 position;
  Color colour;
  PinSymbol symbol;
};

// On the car's loop (the shop) and beside it.
const std::array<Place, 3> kPlaces{{
    {"CarShop", "Loja de carros", {-300, 0, -260}, {0.16F, 0.45F, 0.95F, 1.0F}, PinSymbol::kCar},
    {"Garage", "Garagem", {100, 0, -600}, {0.2F, 0.68F, 0.3F, 1.0F}, PinSymbol::kHouse},
    {"Workshop", "Oficina", {500, 0, 100}, {0.95F, 0.55F, 0.1F, 1.0F}, PinSymbol::kCar},
}};

// Lies on a crossing of the graph: column 16 and row 15 give (16 − 9) × 100 = 700 and (15 − 9) ×
// 100 = 600.
const Vector3 kDestination{700, 0, 600};

// Takes the pointer by value, so a caller that keeps its own copy shares the texture with the
// sprite and no pixels are duplicated.
engine::Sprite SpriteOf(std::shared_ptr<engine::Texture> texture) {
  return engine::Sprite(std::shared_ptr<const engine::Texture>(std::move(texture)));
}

// With the anchors in the parent's opposite corners and no size delta, the rect follows the
// parent's size. The size given at creation is overwritten, so callers can pass any placeholder.
RectTransform& Stretch(RectTransform& rect) {
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetSizeDelta({0, 0});
  rect.SetAnchoredPosition({0, 0});
  return rect;
}

// Raycasts are switched off so that decoration doesn't catch presses meant for what lies beneath;
// a picture that must be pressed turns them on again, as the exit button does.
engine::Image& ImageOn(RectTransform& rect, Color colour) {
  auto& image = rect.gameObject().AddComponent<engine::Image>();
  image.color() = colour;
  image.raycastTarget() = false;
  return image;
}

// Gives up raycasts like ImageOn, so a caption on top of a button doesn't take the button's
// presses.
engine::Text& Label(RectTransform& rect, const std::string& text, int size, Color colour,
                    engine::TextAnchor alignment = engine::TextAnchor::kMiddleCenter) {
  auto& label = rect.gameObject().AddComponent<engine::Text>();
  label.text() = text;
  label.fontSize() = size;
  label.color() = colour;
  label.alignment() = alignment;
  label.raycastTarget() = false;
  return label;
}

// The scenes use 0 for the main canvas, 1 for the action button and 2 for the place canvas, which
// keeps their stacking independent of creation order.
GameObject& Canvas(const std::string& name, int sortOrder) {
  GameObject& object = GameObject::CreateWith<RectTransform>(name);
  object.AddComponent<engine::Canvas>().sortOrder() = sortOrder;
  return object;
}

// The waypoint graph: every street crossing, linked both ways to its four neighbours.
game::GPS& BuildGps() {
  GameObject& object = GameObject::Create("GPS");
  object.AddComponent<game::RouteDrawer>();
  auto& gps = object.AddComponent<game::GPS>();
  // Nine crossings on either side of the centre one. The 9.0F below is half of kSide − 1 and has
  // to change with it, or the grid is no longer centred.
  constexpr int kSide = 19;  // crossings −900 … 900 m
  // Row by row, matching the order in which the loops append points: the centre crossing (9, 9) is
  // 9 × 19 + 9 = 180, at the world's origin.
  const auto index = [](int i, int j) { return j * kSide + i; };
  for (int j = 0; j < kSide; ++j) {
    for (int i = 0; i < kSide; ++i) {
      game::Point point;
      point.position = {(static_cast<float>(i) - 9.0F) * kStreet, 0.0F,
                        (static_cast<float>(j) - 9.0F) * kStreet};
      // The four tests drop links that would leave the grid, so a corner keeps two neighbours and
      // an edge crossing three. Without them, index(-1, 1) would give 18, the far end of the row
      // before.
      if (i > 0) point.neighbours.push_back(index(i - 1, j));
      if (i + 1 < kSide) point.neighbours.push_back(index(i + 1, j));
      if (j > 0) point.neighbours.push_back(index(i, j - 1));
      if (j + 1 < kSide) point.neighbours.push_back(index(i, j + 1));
      // Links may name points that are not appended yet (the first point already refers to 1 and
      // 19), so the graph is consistent only once both loops are done.
      gps.points.push_back(point);
    }
  }
  return gps;
}

// The map picture for the ground: the renderer reads 3D textures bottom row first, so the rows
// are turned over to keep north at +z.
std::shared_ptr<engine::Texture> GroundPicture() {
  // Twice the minimap's resolution, since the ground is seen from close up: 2048 pixels over 2000
  // m is about one pixel a metre.
  const std::shared_ptr<engine::Texture> map = CityMapPicture(2 * kMapPixels, kScale, kStreet);
  // Four bytes a pixel with no padding between rows; the copy below relies on both.
  const auto rowBytes = static_cast<std::size_t>(map->width()) * 4;
  const std::vector<std::uint8_t>& from = map->pixels();
  std::vector<std::uint8_t> flipped(from.size());
  const auto rows = static_cast<std::size_t>(map->height());
  for (std::size_t row = 0; row < rows; ++row) {
    // Whole rows move and the pixels within them keep their order, so only north and south swap:
    // of four rows, row 0 lands in 3 and row 1 in 2.
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(row * rowBytes), rowBytes,
                flipped.begin() + static_cast<std::ptrdiff_t>((rows - 1 - row) * rowBytes));
  }
  return engine::Texture::FromPixels(map->width(), map->height(), std::move(flipped), "CityGround");
}

// The world: the map picture laid on the ground, a light, the camera and the car (a box on the
// player's layer that the places' zones can find).
MapTestDriver& BuildWorld(std::vector<Vector3> path) {
  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(50, -30, 0));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.intensity = 1.1F;

  auto groundPaint = std::make_shared<engine::Material>("Default", "MapGround");
  groundPaint->SetColor(Color::White());
  groundPaint->SetTexture(engine::Material::kMainTexture, GroundPicture());
  GameObject& ground = GameObject::Create("Ground");
  // The side is twice kScale because kScale runs from the centre to the edge; the picture then
  // covers the same 2000 m as on the maps.
  ground.AddComponent<engine::MeshFilter>().sharedMesh() = PlaneMesh(2.0F * kScale, 1.0F);
  ground.AddComponent<engine::MeshRenderer>().SetSharedMaterial(groundPaint);

  // Gets no position here; its transform goes to the driver as chaseCamera.
  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = "MainCamera";
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.clearFlags = engine::CameraClearFlags::kSolidColor;
  camera.backgroundColor = Color{0.62F, 0.78F, 0.93F, 1.0F};

  auto carPaint = std::make_shared<engine::Material>("Default", "MapTestCar");
  carPaint->SetColor(Color{0.85F, 0.12F, 0.12F, 1.0F});
  GameObject& car = GameObject::Create("Car");
  car.layer() = kPlayerLayer;
  // Reads the first point, so the path must not be empty, and must come before the path is moved
  // into the driver.
  car.transform().SetPosition(path.front());
  GameObject& body = GameObject::Create("Body", &car.transform());
  // The collider sits on this child, so the child needs the player's layer as well as the car's
  // root.
  body.layer() = kPlayerLayer;
  // Half the 1.4 m height is 0.7, so a centre at 0.75 leaves the box 5 cm above the ground.
  body.transform().SetLocalPosition({0, 0.75F, 0});
  body.transform().SetLocalScale({2.0F, 1.4F, 4.4F});
  body.AddComponent<engine::MeshFilter>().sharedMesh() = CubeMesh();
  body.AddComponent<engine::MeshRenderer>().SetSharedMaterial(carPaint);
  body.AddComponent<engine::BoxCollider>();
  // The ground has no collider to hold the car up, so gravity is off and the body is kinematic:
  // its motion is left to the driver.
  auto& rigidbody = car.AddComponent<engine::Rigidbody>();
  rigidbody.isKinematic = true;
  rigidbody.useGravity = false;

  auto& driver = car.AddComponent<MapTestDriver>();
  driver.path = std::move(path);
  driver.chaseCamera = engine::Ref<engine::Transform>(cameraObject.transform());
  // An empty object that only marks the spot, so the driver can refer to a place in the scene.
  GameObject& destination = GameObject::Create("Destino");
  destination.transform().SetPosition(kDestination);
  driver.destination = destination;
  // The driver's gps is still unset here; the scene builders assign it once the graph exists.
  return driver;
}

// The route line and the destination marker over a map picture, as MinimapNodes draws them:
// the line's origin at the map's centre, 512 ÷ scale units a metre, so it meets the icons.
void BuildRoute(RectTransform& map, RectTransform& icons, game::GPS& gps, float lineWidth) {
  RectTransform& lineRect = Rect("Route", map, {}, {1024, 1024});
  lineRect.SetPivot({0, 0});
  // The lower-left pivot sits on the map's centre, so the line's local (0, 0) is the world's
  // origin and points to the west or south get negative coordinates.
  lineRect.SetAnchoredPosition({0, 0});
  // Siblings draw in order and the icon layer is already under the map, so the line has to move to
  // the front of the list to be drawn below the icons.
  lineRect.SetAsFirstSibling();
  auto& line = lineRect.gameObject().AddComponent<engine::UiLineRenderer>();
  // Units a metre on both axes: 512 ÷ 1000 = 0.512, so a point 500 m east lies 256 units right of
  // the centre.
  line.offset() = {512.0F / kScale, 512.0F / kScale};
  line.thickness() = lineWidth;
  line.color() = kRouteColour;
  line.raycastTarget() = false;
  // Line and marker both start hidden, as there is no route yet; MinimapNodes receives references
  // to them below.
  line.SetEnabled(false);

  RectTransform& markerRect = Rect("Destination", icons, {}, {34, 34});
  markerRect.SetPivot({0.5F, 0.5F});
  engine::Image& marker = ImageOn(markerRect, Color::White());
  marker.sprite() = SpriteOf(PinPicture({0.9F, 0.15F, 0.2F, 1.0F}, PinSymbol::kFlag));
  marker.SetEnabled(false);
  markerRect.gameObject().AddComponent<game::Marker>();

  auto& nodes = GameObject::Create("MinimapNodes").AddComponent<game::MinimapNodes>();
  nodes.gps = gps;
  nodes.lineRenderer = line;
  nodes.marker = marker;
}

// The icon layer of a map picture: its origin at the map's lower-left corner, 1024 units across.
RectTransform& IconLayer(RectTransform& map) {
  RectTransform& icons = Rect("Icons", map, {}, {1024, 1024});
  // Both anchors share one corner, so the layer keeps its fixed size. The world's origin is at
  // (512, 512) here, unlike in the route line, where it is at (0, 0).
  icons.SetAnchors({0, 0}, {0, 0});
  icons.SetPivot({0, 0});
  icons.SetAnchoredPosition({0, 0});
  return icons;
}

// Sets what both maps need. The map, zoom, target and bounds are left to the caller, and the full
// map doesn't set them.
game::MinimapController& Controller(RectTransform& icons, float iconSize) {
  auto& controller =
      GameObject::Create("MinimapController").AddComponent<game::MinimapController>();
  controller.scale = kScale;
  controller.iconsRect = engine::Ref<engine::Transform>(icons);
  // The template is a function that builds a new icon under the given parent, which must not be
  // null. It copies iconSize because it is called after this function has returned.
  controller.markerTemplate =
      engine::Prefab{"MapIcon", [iconSize](engine::Transform* parent) -> GameObject& {
                       RectTransform& rect = Rect("MapIcon", *parent, {}, {iconSize, iconSize});
                       ImageOn(rect, Color::White());
                       rect.gameObject().AddComponent<game::Marker>();
                       return rect.gameObject();
                     }};
  return controller;
}

// The shared button the places offer, on its own canvas at the bottom of the screen.
game::BlipInteractionButton& BuildInteractionButton(GameObject& actionCanvas) {
  RectTransform& rect = Rect("InteractionButton", actionCanvas.transform(), {0, 70}, {460, 110});
  rect.SetAnchors({0.5F, 0}, {0.5F, 0});
  rect.SetPivot({0.5F, 0});
  // Set again after the anchors and pivot, because the same offset now counts from the bottom
  // centre of the canvas.
  rect.SetAnchoredPosition({0, 70});
  // Added directly, not through ImageOn, which would turn off the raycasts the button needs.
  auto& background = rect.gameObject().AddComponent<engine::Image>();
  background.color() = Color{0.08F, 0.1F, 0.14F, 0.88F};
  auto& shared = rect.gameObject().AddComponent<game::BlipInteractionButton>();
  shared.button = rect.gameObject().AddComponent<engine::Button>();
  // Offsets count from the button's centre: the icon covers −207 to −123 and the title −115 to
  // 215, both inside the half-width of 230.
  RectTransform& iconRect = Rect("Icon", rect, {-165, 0}, {84, 84});
  shared.icon = ImageOn(iconRect, Color::White());
  RectTransform& titleRect = Rect("Title", rect, {50, 16}, {330, 50});
  // Text and icon stay blank here, since the button is shared and each place carries its own
  // interactionTitle and interactionIcon.
  shared.title = Label(titleRect, "", 38, Color::White(), engine::TextAnchor::kMiddleLeft);
  RectTransform& hintRect = Rect("Hint", rect, {50, -26}, {330, 36});
  Label(hintRect, "Toque para entrar", 26, Color{0.75F, 0.8F, 0.88F, 1.0F},
        engine::TextAnchor::kMiddleLeft);
  rect.gameObject().SetActive(false);
  return shared;
}

// Each place: a box zone round its spot that the car drives into, and its exit button on the
// place's own canvas, shown while inside.
void BuildPlaces(game::BlipsBehaviour& blips, GameObject& placeCanvas) {
  RectTransform& exitRect = Rect("Exit", placeCanvas.transform(), {0, 80}, {300, 100});
  exitRect.SetAnchors({0.5F, 0}, {0.5F, 0});
  exitRect.SetPivot({0.5F, 0});
  exitRect.SetAnchoredPosition({0, 80});
  ImageOn(exitRect, Color{0.85F, 0.2F, 0.2F, 1.0F}).raycastTarget() = true;
  // One exit button serves all the places: each blip below gets a reference to this same one.
  auto& exit = exitRect.gameObject().AddComponent<engine::Button>();
  Label(Rect("Label", exitRect, {}, {300, 100}), "Sair", 44, Color::White());
  placeCanvas.SetActive(false);

  for (const Place& place : kPlaces) {
    GameObject& zone = GameObject::Create(place.name);
    zone.transform().SetPosition(place.position);
    // Reaches 20 m to each side of the spot. The shop's zone lies across the x = −300 street,
    // while the garage's ends at z = −580, 20 m short of the loop's leg at −560.
    zone.transform().SetLocalScale({40, 10, 40});
    auto& blip = zone.AddComponent<game::BlipPoint>();
    // A bit mask, not a layer number: 1 << 3 is 8, which selects layer 3 alone.
    blip.interactors = 1 << kPlayerLayer;
    blip.interactionTitle = place.title;
    blip.interactionIcon = SpriteOf(PinPicture(place.colour, place.symbol));
    blip.actionExit = exit;
    blip.point = engine::Ref<engine::Transform>(zone.transform());
    // The listeners keep a copy of this reference and look the canvas up at each call, so an event
    // that comes after the canvas is gone does nothing.
    const engine::Ref<GameObject> shown(placeCanvas);
    blip.onEnter.AddUnownedListener([shown] {
      if (GameObject* canvas = shown.Get()) canvas->SetActive(true);
    });
    blip.onExit.AddUnownedListener([shown] {
      if (GameObject* canvas = shown.Get()) canvas->SetActive(false);
    });
    // The name is a plain character pointer; making a string compares the text and not the
    // addresses.
    if (std::string(place.name) == "CarShop") {
      blips.carShopBlip = blip;
    }
  }
}

// The loop the car drives: up the street at x = −300, across, down and back.
std::vector<Vector3> CarLoop() {
  // The first corner is the car's starting point in both scenes, so moving it also moves the
  // standing car and its arrow on the full map.
  return {{-300, 0, -560}, {-300, 0, 300}, {300, 0, 300}, {300, 0, -560}};
}

}  // namespace

// The world comes first because the driver's transform is the minimap's target, and the GPS before
// the route that refers to it.
void BuildMapTestScene(engine::Scene& /*scene*/) {
  const std::shared_ptr<engine::Texture> mapPicture = CityMapPicture(kMapPixels, kScale, kStreet);
  MapTestDriver& driver = BuildWorld(CarLoop());
  game::GPS& gps = BuildGps();
  driver.gps = gps;

  GameObject& hud = Canvas("GameplayCanvas", 0);
  // The minimap: a square window at the bottom left, the map turning under it, the car's arrow
  // fixed at its centre.
  RectTransform& frame = Rect("MinimapFrame", hud.transform(), {}, {416, 416});
  frame.SetAnchors({0, 0}, {0, 0});
  frame.SetPivot({0, 0});
  frame.SetAnchoredPosition({32, 32});
  ImageOn(frame, Color{0.08F, 0.09F, 0.12F, 0.9F});
  // Eight units smaller than the frame on each side, which leaves the frame visible as a border.
  RectTransform& window = Rect("Minimap", frame, {}, {400, 400});
  window.gameObject().AddComponent<engine::RectMask>();
  RectTransform& map = Rect("Map", window, {}, {1024, 1024});
  ImageOn(map, Color::White()).sprite() = SpriteOf(mapPicture);
  RectTransform& icons = IconLayer(map);
  BuildRoute(map, icons, gps, 6.0F);
  // A child of the window and not of the map, so it neither turns nor shifts with the map; created
  // after the map, it is drawn over it.
  RectTransform& arrow = Rect("CarArrow", window, {}, {44, 44});
  ImageOn(arrow, Color::White()).sprite() = SpriteOf(CarArrowPicture());

  game::MinimapController& controller = Controller(icons, 30.0F);
  controller.map = map;
  controller.zoom = kMinimapZoom;
  controller.target = engine::Ref<engine::Transform>(driver.transform());
  // Clamped icons stay inside the window (screen pixels at the reference resolution).
  controller.bounds = {40, 40, 440, 440};

  GameObject& actionCanvas = Canvas("ActionCanvas", 1);
  GameObject& placeCanvas = Canvas("PlaceCanvas", 2);
  auto& blips = GameObject::Create("Blips").AddComponent<game::BlipsBehaviour>();
  blips.interactionButton = BuildInteractionButton(actionCanvas);
  blips.actionCanvas = actionCanvas;
  // The place canvas is not passed to the blips; the listeners set in BuildPlaces show and hide
  // it.
  blips.gameplayCanvas = hud;
  BuildPlaces(blips, placeCanvas);
}

void BuildFullMapTestScene(engine::Scene& /*scene*/) {
  const std::shared_ptr<engine::Texture> mapPicture = CityMapPicture(kMapPixels, kScale, kStreet);
  // The car waits at the first corner of its loop with the GPS on.
  MapTestDriver& driver = BuildWorld({CarLoop().front()});
  game::GPS& gps = BuildGps();
  driver.gps = gps;

  GameObject& canvas = Canvas("MapCanvas", 0);
  RectTransform& backdrop = Stretch(Rect("Backdrop", canvas.transform(), {}, {100, 100}));
  ImageOn(backdrop, Color{0.07F, 0.08F, 0.1F, 1.0F});
  RectTransform& window = Stretch(Rect("FullMapWindow", backdrop, {}, {100, 100}));
  window.gameObject().AddComponent<engine::RectMask>();
  RectTransform& map = Rect("FullMap", window, {}, {1024, 1024});
  ImageOn(map, Color::White()).sprite() = SpriteOf(mapPicture);
  auto& interactive = map.gameObject().AddComponent<game::InteractiveMap>();
  interactive.dragSensitivity = 1.0F;
  RectTransform& icons = IconLayer(map);
  BuildRoute(map, icons, gps, 5.0F);

  // No turning map here: the controller only places icons (north stays up).
  game::MinimapController& controller = Controller(icons, 28.0F);
  // Lies in the icon layer, so it moves with the map when that is dragged. It is placed once,
  // which is enough for a car that stands still.
  RectTransform& arrow = Rect("CarArrow", icons, {}, {30, 30});
  ImageOn(arrow, Color::White()).sprite() = SpriteOf(CarArrowPicture());
  controller.WorldToMinimapIcon(arrow, CarLoop().front(), false);

  // The places as pulsing buttons straight on the map, so they keep their size as it zooms.
  for (const Place& place : kPlaces) {
    // Measured from the map's centre, with world z as the map's y: the shop at (−300, −260) comes
    // to (−153.6, −133.12).
    const Vector2 at{place.position.x / kScale * 512.0F, place.position.z / kScale * 512.0F};
    RectTransform& buttonRect = Rect(std::string(place.name) + "Button", map, at, {40, 40});
    RectTransform& pinRect = Rect("Pin", buttonRect, {}, {40, 40});
    engine::Image& pin = ImageOn(pinRect, Color::White());
    pin.sprite() = SpriteOf(PinPicture(place.colour, place.symbol));
    auto& button = buttonRect.gameObject().AddComponent<game::MapButton>();
    // The button's own object has no picture, so the pin is named as the graphic it acts on.
    button.targetGraphic() = pin;
    RectTransform& nameRect = Rect("Name", buttonRect, {0, -34}, {220, 30});
    Label(nameRect, place.title, 20, Color{0.15F, 0.15F, 0.18F, 1.0F});
  }

  // Hangs from the canvas and not from the map, so dragging and zooming leave it in place.
  RectTransform& title = Rect("Title", canvas.transform(), {}, {600, 70});
  title.SetAnchors({0, 1}, {0, 1});
  title.SetPivot({0, 1});
  // Counted from the top-left corner, where a negative y goes down: 40 in and 30 below the edge.
  title.SetAnchoredPosition({40, -30});
  ImageOn(title, Color{0.08F, 0.1F, 0.14F, 0.85F});
  // Forty units narrower than its panel, which leaves 20 before the left-aligned text.
  Label(Rect("Text", title, {}, {560, 70}), "Mapa da cidade", 40, Color::White(),
        engine::TextAnchor::kMiddleLeft);
}

}  // namespace content
