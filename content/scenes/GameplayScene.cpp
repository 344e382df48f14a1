#include "content/scenes/GameplayScene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/cars/CarFactory.h"
#include "content/cars/StoreCatalog.h"
#include "content/city/CityBuilder.h"
#include "content/city/CityLayout.h"
#include "content/city/CityMap.h"
#include "content/city/CityStreets.h"
#include "content/gameplay/CityEventsSetup.h"
#include "content/gameplay/CityLife.h"
#include "content/gameplay/CopTargets.h"
#include "content/gameplay/DayCycleSetup.h"
#include "content/gameplay/DestinationPanel.h"
#include "content/gameplay/DriveHud.h"
#include "content/gameplay/EventsScript.h"
#include "content/gameplay/GameplayKeys.h"
#include "content/gameplay/GameplayScript.h"
#include "content/gameplay/MapCarArrow.h"
#include "content/gameplay/PlayerCarSetup.h"
#include "content/gameplay/RoomDrive.h"
#include "content/gameplay/TouchControls.h"
#include "content/maptest/MapPictures.h"
#include "content/scenes/CityScene.h"
#include "content/testdrive/ResetOnKey.h"
#include "content/testdrive/SpeedLabel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Prefs.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiLineRenderer.h"
#include "game/ads/AdBannerLayoutResizer.h"
#include "game/ads/GameplayAds.h"
#include "game/ads/MonetiseInitializer.h"
#include "game/car/CustomInput.h"
#include "game/data/Save.h"
#include "game/flow/AutoQualityCheck.h"
#include "game/flow/GameOptions.h"
#include "game/flow/OrientationManager.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/CameraTransitions.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/CarSpawner.h"
#include "game/gameplay/CopAiControl.h"
#include "game/gameplay/CopMarker.h"
#include "game/gameplay/CustomMobileDrag.h"
#include "game/gameplay/PadRumble.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/ScoreUI.h"
#include "game/gameplay/TargetManager.h"
#include "game/gameplay/TutorialArrow.h"
#include "game/gameplay/TutorialController.h"
#include "game/gameplay/TutorialScriptable.h"
#include "game/gameplay/VirtualCamera.h"
#include "game/navigation/BlipInteractionButton.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/navigation/FullMapTap.h"
#include "game/navigation/GPS.h"
#include "game/navigation/GpsDestination.h"
#include "game/navigation/InteractiveMap.h"
#include "game/navigation/MapButton.h"
#include "game/navigation/Marker.h"
#include "game/navigation/MinimapController.h"
#include "game/navigation/MinimapNodes.h"
#include "game/navigation/Point.h"
#include "game/navigation/RouteDrawer.h"
#include "game/replay/GhostCar.h"
#include "game/store/AnimatedCoinsUI.h"
#include "game/store/Aviso.h"
#include "game/store/CarAspects.h"
#include "game/store/GameStoreScriptable.h"
#include "game/store/InGameStoreUI.h"
#include "game/store/SaveProblemPopup.h"
#include "game/store/UnlockPanel.h"
#include "game/ui/KeyHelp.h"
#include "game/ui/PadNavigator.h"
#include "kit/DamageController.h"
#include "kit/UserInput.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

constexpr float kMapHalfExtent = 1024.0F;  // m from the city's middle to the map picture's edge
constexpr int kMapPixels = 1024;
constexpr int kPoliceCount = 6;       // on the player's trail
constexpr int kInterceptorCount = 2;  // leading the player
constexpr float kMinimapZoom = 2.5F;
// Written once the tutorial has been built. Renaming the key would show the tutorial again to
// players who have seen it.
constexpr const char* kTutorialSeenKey = "TutorialSeen";

const Color kPanelColour{0.02F, 0.03F, 0.05F, 0.6F};
const Color kButtonColour{0.16F, 0.42F, 0.85F, 1.0F};
const Color kSecondaryColour{0.22F, 0.3F, 0.45F, 1.0F};
const Color kCoinColour{1.0F, 0.84F, 0.25F, 1.0F};
const Color kShopColour{0.16F, 0.45F, 0.95F, 1.0F};
const Color kGarageColour{0.2F, 0.68F, 0.3F, 1.0F};
const Color kRouteColour{0.12F, 0.42F, 1.0F, 1.0F};

// ---- UI helpers ----------------------------------------------------------------------------

using hud::Centred;
using hud::Fill;
using hud::Panel;
using hud::Stretch;
using hud::TextButton;
using hud::UiRect;

// Higher orders lie on top. This scene uses 0 for the driving interface, 1 for the place button, 2
// for the store and the garage, 3 for the full map, 6 for the tutorial, 8 for pause and 10 for
// popups, so a new screen has to fit between these. The 0.5 weighs screen width and height equally
// when scaling.
GameObject& Canvas(const std::string& name, int sortOrder) {
  GameObject& object = GameObject::CreateWith<RectTransform>(name);
  auto& canvas = object.AddComponent<engine::Canvas>();
  canvas.sortOrder() = sortOrder;
  canvas.matchWidthOrHeight() = 0.5F;
  return object;
}

// Takes the pointer by value and moves it on as a pointer to const, so the caller's freshly made
// texture passes to the sprite.
engine::Sprite SpriteOf(std::shared_ptr<engine::Texture> texture) {
  return engine::Sprite(std::shared_ptr<const engine::Texture>(std::move(texture)));
}

using hud::Clip;

// ---- The world -------------------------------------------------------------------------------

engine::Light& BuildSun() {
  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(48.0F, -35.0F, 0.0F));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.color = Color{1.0F, 0.96F, 0.88F, 1.0F};
  light.intensity = 1.1F;
  light.shadows = engine::LightShadows::kSoft;
  return light;
}

// The city's lanes as the GPS's waypoints: same order, so a lane index is a GPS index.
game::GPS& BuildGps(const CityLayout& city) {
  GameObject& object = GameObject::Create("GPS");
  // The street's own route line (a race shows it): the maps' blue.
  auto routeLine = std::make_shared<engine::Material>("Default", "RouteLine");
  routeLine->SetColor(kRouteColour);
  object.AddComponent<game::RouteDrawer>().materialLinha = std::move(routeLine);
  auto& gps = object.AddComponent<game::GPS>();
  gps.points.reserve(city.waypoints.size());
  for (const CityWaypoint& waypoint : city.waypoints) {
    game::Point point;
    point.position = waypoint.position;
    point.weight = waypoint.weight;
    point.neighbours = waypoint.neighbours;
    gps.points.push_back(std::move(point));
  }
  return gps;
}

// One object per spawn point, "SpawnPoint0", "SpawnPoint1", … under "SpawnPoints".
std::vector<engine::Ref<engine::Transform>> BuildSpawnPoints(const CityLayout& city) {
  // Entry i of the result stands for city.spawnPoints[i], the same numbering BuildGameplayScene
  // uses to place the police.
  GameObject& root = GameObject::Create("SpawnPoints");
  std::vector<engine::Ref<engine::Transform>> spawns;
  for (std::size_t i = 0; i < city.spawnPoints.size(); ++i) {
    const CitySpawn& spawn = city.spawnPoints[i];
    GameObject& point = GameObject::Create("SpawnPoint" + std::to_string(i), &root.transform());
    point.transform().SetPositionAndRotation(spawn.position + Vector3{0.0F, 0.1F, 0.0F},
                                             engine::Quaternion::Euler(0.0F, spawn.heading, 0.0F));
    spawns.emplace_back(point.transform());
  }
  return spawns;
}

// The shop's camera later copies the background colour from here, so the sky stays the same when
// the view changes.
engine::Camera& BuildMainCamera() {
  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 50.0F;
  camera.nearClipPlane = 0.3F;
  camera.farClipPlane = 1200.0F;
  camera.backgroundColor = Color{0.55F, 0.68F, 0.85F, 1.0F};
  return camera;
}

// ---- Maps -----------------------------------------------------------------------------------

// The icon layer of a map picture: origin at the lower-left corner, 1024 map units across, as
// the minimap controller places icons.
RectTransform& IconLayer(RectTransform& map) {
  // Anchor and pivot are both moved to the lower-left corner, so an icon at (0, 0) lies on the
  // city's corner at (-1024, -1024) and one at (512, 512) on its middle. Being a child of the map,
  // the layer follows its moves and zoom.
  RectTransform& icons = RectTransform::CreateChild("Icons", map, {}, {1024.0F, 1024.0F});
  icons.SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
  icons.SetPivot({0.0F, 0.0F});
  icons.SetAnchoredPosition({0.0F, 0.0F});
  return icons;
}

// The route and the destination pin over a map picture, drawn from the GPS's route.
game::MinimapNodes& BuildRoute(RectTransform& map, RectTransform& icons, game::GPS& gps,
                               float lineWidth, const std::string& name) {
  RectTransform& lineRect = RectTransform::CreateChild("Route", map, {}, {1024.0F, 1024.0F});
  lineRect.SetPivot({0.0F, 0.0F});
  lineRect.SetAnchoredPosition({0.0F, 0.0F});
  lineRect.SetAsFirstSibling();
  auto& line = lineRect.gameObject().AddComponent<engine::UiLineRenderer>();
  // MinimapNodes' units: the line's origin at the map's middle, 512 ÷ scale units a metre.
  line.offset() = {512.0F / kMapHalfExtent, 512.0F / kMapHalfExtent};
  line.thickness() = lineWidth;
  line.color() = kRouteColour;
  line.raycastTarget() = false;
  line.SetEnabled(false);

  RectTransform& markerRect = RectTransform::CreateChild("Destination", icons, {}, {34.0F, 34.0F});
  markerRect.SetPivot({0.5F, 0.5F});
  engine::Image& marker = Panel(markerRect, Color::White());
  marker.sprite() = SpriteOf(PinPicture({0.9F, 0.15F, 0.2F, 1.0F}, PinSymbol::kFlag));
  marker.SetEnabled(false);
  markerRect.gameObject().AddComponent<game::Marker>();

  auto& nodes = GameObject::Create(name).AddComponent<game::MinimapNodes>();
  nodes.gps = engine::Ref<game::GPS>(gps);
  nodes.lineRenderer = engine::Ref<engine::UiLineRenderer>(line);
  nodes.marker = engine::Ref<engine::Image>(marker);
  return nodes;
}

// A police marker on the minimap: a white spot turning under a blinking light.
void CopIcon(engine::Transform& icons, engine::Transform& police) {
  RectTransform& icon = RectTransform::CreateChild("CopIcon", icons, {}, {16.0F, 16.0F});
  RectTransform& spot = RectTransform::CreateChild("Spot", icon, {}, {16.0F, 6.0F});
  engine::Image& spotImage = Panel(spot, Color::White());
  RectTransform& light = RectTransform::CreateChild("Light", icon, {}, {10.0F, 10.0F});
  auto& marker = icon.gameObject().AddComponent<game::CopMarker>();
  marker.rect = engine::Ref<RectTransform>(icon);
  marker.indicator = engine::Ref<engine::Image>(Panel(light, Color::White()));
  marker.spot = engine::Ref<engine::Image>(spotImage);
  marker.target = engine::Ref<engine::Transform>(police);
}

struct MinimapParts {
  game::MinimapController* controller = nullptr;
  RectTransform* frame = nullptr;
  game::MinimapNodes* nodes = nullptr;
};

// The minimap at the bottom left: the city's map picture turning under the car's arrow, the
// route, the places and the police as blinking icons. A tap on it opens the full map.
MinimapParts BuildMinimap(engine::Transform& gameplay, const engine::Sprite& picture,
                          game::GPS& gps, const std::vector<engine::Transform*>& police) {
  RectTransform& frame = UiRect("MinimapFrame", gameplay, {0.0F, 0.0F}, {0.0F, 0.0F},
                                {30.0F, 30.0F}, {380.0F, 380.0F});
  Panel(frame, Color{0.05F, 0.06F, 0.08F, 0.85F});
  RectTransform& window = Centred("Minimap", frame, {}, {360.0F, 360.0F});
  window.gameObject().AddComponent<engine::RectMask>();
  RectTransform& map = Centred("Map", window, {}, {1024.0F, 1024.0F});
  Panel(map, Color::White()).sprite() = picture;
  RectTransform& icons = IconLayer(map);
  game::MinimapNodes& nodes = BuildRoute(map, icons, gps, 7.0F, "MinimapNodes");
  for (engine::Transform* car : police)
    CopIcon(icons, *car);
  RectTransform& arrow = Centred("CarArrow", window, {}, {40.0F, 40.0F});
  Panel(arrow, Color::White()).sprite() = SpriteOf(CarArrowPicture());

  // At the world's origin, not on the window: the controller measures the car from its own
  // position, and a window's position is in screen units.
  auto& controller =
      GameObject::Create("MinimapController").AddComponent<game::MinimapController>();
  controller.map = engine::Ref<RectTransform>(map);
  controller.iconsRect = engine::Ref<engine::Transform>(icons);
  controller.scale = kMapHalfExtent;
  controller.zoom = kMinimapZoom;
  // The places' icons: a white disc the place's own pin picture replaces.
  controller.markerTemplate = engine::Prefab{
      "MapIcon", [](engine::Transform* parent) -> GameObject& {
        RectTransform& rect = RectTransform::CreateChild("MapIcon", *parent, {}, {34.0F, 34.0F});
        Panel(rect, Color::White());
        rect.gameObject().AddComponent<game::Marker>();
        return rect.gameObject();
      }};
  Fill("Hint", frame, {360.0F, 34.0F}, "Mapa: M", 24, Color{0.85F, 0.88F, 0.95F, 1.0F},
       {0.0F, 206.0F});
  return MinimapParts{&controller, &frame, &nodes};
}

struct PlaceInfo {
  std::string name;
  std::string title;
  Vector3 position;
  Color colour;
  PinSymbol symbol;
};

// The full map over the whole screen (north up): the city picture that drags and pinches
// (finger, mouse drag, mouse wheel), the route, the places and the player's arrow. A tap on
// the picture or a place's pin chooses where the GPS heads.
GameObject& BuildFullMap(const engine::Sprite& picture, game::GPS& gps,
                         const std::vector<PlaceInfo>& places, game::GpsDestination& destination) {
  GameObject& canvas = Canvas("FullMapCanvas", 3);
  RectTransform& backdrop = Stretch("Backdrop", canvas.transform());
  Panel(backdrop, Color{0.07F, 0.08F, 0.1F, 1.0F}, true);
  RectTransform& window = Stretch("FullMapWindow", backdrop);
  window.gameObject().AddComponent<engine::RectMask>();
  // The drag surface lies under the map so the places' pins on the map still take taps.
  RectTransform& dragArea = Stretch("MapDragArea", window);
  Panel(dragArea, Color{0.0F, 0.0F, 0.0F, 0.0F}, true);
  auto& drag = dragArea.gameObject().AddComponent<game::CustomMobileDrag>();
  RectTransform& map = Centred("FullMap", window, {}, {1024.0F, 1024.0F});
  Panel(map, Color::White()).sprite() = picture;
  auto& interactive = map.gameObject().AddComponent<game::InteractiveMap>();
  interactive.dragSensitivity = 1.0F;
  const engine::Ref<game::InteractiveMap> mapRef(interactive);
  drag.onDrag.AddUnownedListener([mapRef](Vector2 slide) {
    if (game::InteractiveMap* m = mapRef.Get()) m->OnDrag(slide);
  });
  drag.onPinch.AddUnownedListener([mapRef](float pinch) {
    if (game::InteractiveMap* m = mapRef.Get()) m->OnPinch(pinch);
  });
  auto& tap = dragArea.gameObject().AddComponent<game::FullMapTap>();
  tap.map = engine::Ref<RectTransform>(map);
  tap.halfExtent = kMapHalfExtent;
  tap.destination = engine::Ref<game::GpsDestination>(destination);
  RectTransform& icons = IconLayer(map);
  destination.maps.emplace_back(BuildRoute(map, icons, gps, 5.0F, "FullMapNodes"));
  const engine::Ref<game::GpsDestination> destinationRef(destination);

  // The places as pulsing pins with their names, above and below in turn so neighbours' names
  // do not run into each other.
  float labelSide = 1.0F;
  for (const PlaceInfo& place : places) {
    const Vector2 at{(place.position.x / kMapHalfExtent + 1.0F) * 512.0F,
                     (place.position.z / kMapHalfExtent + 1.0F) * 512.0F};
    RectTransform& buttonRect =
        UiRect(std::string(place.name) + "Pin", icons, {0.0F, 0.0F}, {0.5F, 0.5F}, at, {36, 36});
    RectTransform& pinRect = Centred("Pin", buttonRect, {}, {36.0F, 36.0F});
    engine::Image& pin = Panel(pinRect, Color::White(), true);
    pin.sprite() = SpriteOf(PinPicture(place.colour, place.symbol));
    auto& button = buttonRect.gameObject().AddComponent<game::MapButton>();
    button.targetGraphic() = engine::Ref<engine::Graphic>(pin);
    button.onClick().AddUnownedListener(
        [destinationRef, position = place.position, title = std::string(place.title)] {
          if (game::GpsDestination* d = destinationRef.Get()) d->Choose(position, title);
        });
    RectTransform& nameRect =
        Centred("Name", buttonRect, {0.0F, labelSide * 32.0F}, {150.0F, 26.0F});
    Panel(nameRect, Color{1.0F, 1.0F, 1.0F, 0.8F});
    Fill("Text", nameRect, {150.0F, 26.0F}, place.title, 19, Color{0.1F, 0.1F, 0.13F, 1.0F});
    labelSide = -labelSide;
  }
  RectTransform& arrow = Centred("CarArrow", icons, {}, {30.0F, 30.0F});
  Panel(arrow, Color::White()).sprite() = SpriteOf(CarArrowPicture());
  canvas.AddComponent<MapCarArrow>().arrow = engine::Ref<RectTransform>(arrow);

  // The title and "Fechar" sit below the drive's top banner, which is drawn over this canvas.
  RectTransform& safe = Stretch("BelowBanner", canvas.transform());
  safe.gameObject().AddComponent<game::AdBannerLayoutResizer>().rectTransform =
      engine::Ref<RectTransform>(safe);
  RectTransform& title =
      UiRect("Title", safe, {0.0F, 1.0F}, {0.0F, 1.0F}, {40.0F, -30.0F}, {620, 80});
  Panel(title, Color{0.08F, 0.1F, 0.14F, 0.85F});
  Fill("Text", title, {580.0F, 80.0F}, "Mapa da cidade", 44, Color::White(), {},
       engine::TextAnchor::kMiddleLeft);
  RectTransform& hint = UiRect("Hint", canvas.transform(), {0.5F, 0.0F}, {0.5F, 0.0F},
                               {0.0F, 30.0F}, {1100.0F, 56.0F});
  Panel(hint, Color{0.08F, 0.1F, 0.14F, 0.75F});
  Fill("Text", hint, {1080.0F, 56.0F}, "Arraste para mover, role ou pince para aproximar", 30,
       Color{0.85F, 0.88F, 0.95F, 1.0F});
  const engine::Ref<GameObject> canvasRef(canvas);
  TextButton("Close", safe, {1.0F, 1.0F}, {-180.0F, -70.0F}, {280.0F, 100.0F}, "Fechar", 44,
             kSecondaryColour)
      .onClick()
      .AddUnownedListener([canvasRef] {
        if (GameObject* c = canvasRef.Get()) c->SetActive(false);
      });
  canvas.SetActive(false);
  return canvas;
}

// ---- Places ---------------------------------------------------------------------------------

// The shared button the places offer, on its own canvas at the bottom of the screen.
game::BlipInteractionButton& BuildInteractionButton(GameObject& actionCanvas) {
  // A single button serves all the places. Its title and icon are blank here, because each place
  // carries its own in its BlipPoint, and it stays hidden until a place offers it.
  RectTransform& rect = UiRect("InteractionButton", actionCanvas.transform(), {0.5F, 0.0F},
                               {0.5F, 0.0F}, {0.0F, 70.0F}, {520.0F, 120.0F});
  auto& background = Panel(rect, Color{0.08F, 0.1F, 0.14F, 0.9F}, true);
  auto& shared = rect.gameObject().AddComponent<game::BlipInteractionButton>();
  auto& button = rect.gameObject().AddComponent<engine::Button>();
  button.targetGraphic() = engine::Ref<engine::Graphic>(background);
  shared.button = engine::Ref<engine::Button>(button);
  RectTransform& iconRect = Centred("Icon", rect, {-190.0F, 0.0F}, {90.0F, 90.0F});
  shared.icon = engine::Ref<engine::Image>(Panel(iconRect, Color::White()));
  shared.title =
      engine::Ref<engine::Text>(Fill("Title", rect, {360.0F, 54.0F}, "", 40, Color::White(),
                                     {60.0F, 18.0F}, engine::TextAnchor::kMiddleLeft));
  Fill("Hint", rect, {360.0F, 36.0F}, "Toque para entrar", 28, Color{0.75F, 0.8F, 0.88F, 1.0F},
       {60.0F, -28.0F}, engine::TextAnchor::kMiddleLeft);
  rect.gameObject().SetActive(false);
  return shared;
}

// A place's zone: a box on the street in front of its gate, wide enough to take both lanes.
game::BlipPoint& PlaceZone(const PlaceInfo& place, engine::Button& exit) {
  GameObject& zone = GameObject::Create(place.name);
  // The box is centred 4 m towards -z from the entrance and is 18 m deep, so it covers z from -13
  // to +5 m relative to the gate and 13 m to either side.
  zone.transform().SetPosition(place.position + Vector3{0.0F, 0.0F, -4.0F});
  zone.transform().SetLocalScale({26.0F, 8.0F, 18.0F});
  auto& blip = zone.AddComponent<game::BlipPoint>();
  // A bit mask with only the player's layer set, so cars on other layers passing through the zone
  // do not count.
  blip.interactors = 1 << game::TargetManager::kPlayerLayer;
  blip.interactionTitle = place.title;
  blip.interactionIcon = SpriteOf(PinPicture(place.colour, place.symbol));
  // The exit button belongs to the screen the place opens, so that screen has to be built before
  // its zone.
  blip.actionExit = engine::Ref<engine::Button>(exit);
  return blip;
}

// Handed on to BuildStore, which wires both popups into the shop. The pointers are borrowed from
// the popup canvas.
struct Popups {
  game::Aviso* aviso = nullptr;
  game::UnlockPanel* unlock = nullptr;
};

// Gives a popup its two animated layers and returns the front box, into which the caller puts the
// content. The dark layer behind fills the screen and takes raycasts, so nothing underneath can be
// pressed while the popup is open. Aviso and UnlockPanel can both be passed because each serves as
// a PopupAnimations.
RectTransform& PopupLayers(GameObject& popup, game::PopupAnimations& animations, Vector2 boxSize) {
  RectTransform& back = Stretch("Background", popup.transform());
  Panel(back, Color{0.0F, 0.0F, 0.0F, 0.6F}, true);
  animations.background =
      engine::Ref<engine::CanvasGroup>(back.gameObject().AddComponent<engine::CanvasGroup>());
  RectTransform& front = Centred("Foreground", popup.transform(), {}, boxSize);
  Panel(front, Color{0.12F, 0.14F, 0.2F, 0.98F}, true);
  animations.foreground =
      engine::Ref<engine::CanvasGroup>(front.gameObject().AddComponent<engine::CanvasGroup>());
  return front;
}

// The store's confirmation popup and the new-car reveal, above everything else.
Popups BuildPopups() {
  GameObject& canvas = Canvas("PopupCanvas", 10);
  Popups popups;
  RectTransform& avisoRect = Stretch("Aviso", canvas.transform());
  auto& aviso = avisoRect.gameObject().AddComponent<game::Aviso>();
  RectTransform& box = PopupLayers(avisoRect.gameObject(), aviso, {900.0F, 460.0F});
  aviso.description = engine::Ref<engine::Text>(
      Fill("Description", box, {820.0F, 220.0F}, "", 46, Color::White(), {0.0F, 70.0F}));
  engine::Button& ok = TextButton("OK", box, {0.5F, 0.5F}, {200.0F, -150.0F}, {300.0F, 100.0F},
                                  "OK", 44, kButtonColour);
  engine::Button& deny = TextButton("Cancel", box, {0.5F, 0.5F}, {-200.0F, -150.0F},
                                    {300.0F, 100.0F}, "Cancelar", 44, kSecondaryColour);
  aviso.denyButton = engine::Ref<engine::Button>(deny);
  const engine::Ref<game::Aviso> avisoRef(aviso);
  ok.onClick().AddUnownedListener([avisoRef] {
    if (game::Aviso* a = avisoRef.Get()) a->OK();
  });
  deny.onClick().AddUnownedListener([avisoRef] {
    if (game::Aviso* a = avisoRef.Get()) a->CANCEL();
  });
  avisoRect.gameObject().SetActive(false);
  popups.aviso = &aviso;

  RectTransform& unlockRect = Stretch("UnlockPanel", canvas.transform());
  auto& unlock = unlockRect.gameObject().AddComponent<game::UnlockPanel>();
  RectTransform& stage = PopupLayers(unlockRect.gameObject(), unlock, {700.0F, 620.0F});
  RectTransform& flare = Centred("Flare", stage, {0.0F, 60.0F}, {520.0F, 520.0F});
  Panel(flare, Color{1.0F, 0.85F, 0.35F, 0.25F});
  unlock.flare = engine::Ref<engine::Transform>(flare);
  RectTransform& icon = Centred("Icon", stage, {0.0F, 60.0F}, {384.0F, 192.0F});
  unlock.icon = engine::Ref<engine::Image>(Panel(icon, Color::White()));
  unlock.unlockClip = Clip("Sounds/Unlock");
  engine::Button& close = TextButton("Close", stage, {0.5F, 0.5F}, {0.0F, -240.0F},
                                     {300.0F, 100.0F}, "OK", 44, kButtonColour);
  const engine::Ref<game::UnlockPanel> unlockRef(unlock);
  close.onClick().AddUnownedListener([unlockRef] {
    if (game::UnlockPanel* u = unlockRef.Get()) u->Dismis();
  });
  unlockRect.gameObject().SetActive(false);
  popups.unlock = &unlock;
  return popups;
}

// The dealership's screen, opened at its stand by the car shop's place: the car's name on top,
// browse arrows at the sides, capacity bottom left, price and "Comprar" bottom right.
game::InGameStoreUI& BuildStore(const std::shared_ptr<const game::GameStoreScriptable>& catalog,
                                const Popups& popups, engine::Button*& exit) {
  GameObject& canvas = Canvas("StoreCanvas", 2);
  engine::Transform& root = canvas.transform();
  auto& store = canvas.AddComponent<game::InGameStoreUI>();
  store.database = catalog;
  store.aviso = engine::Ref<game::Aviso>(popups.aviso);
  store.unlock = engine::Ref<game::UnlockPanel>(popups.unlock);

  RectTransform& nameBox =
      UiRect("NameBox", root, {0.5F, 1.0F}, {0.5F, 1.0F}, {0.0F, -40.0F}, {900.0F, 150.0F});
  Panel(nameBox, kPanelColour);
  Fill("Shop", nameBox, {880.0F, 40.0F}, "Loja de carros", 32, kCoinColour, {0.0F, 45.0F});
  store.carName = engine::Ref<engine::Text>(
      Fill("CarName", nameBox, {880.0F, 90.0F}, "", 64, Color::White(), {0.0F, -18.0F}));
  engine::Button& prev = TextButton("Prev", root, {0.0F, 0.5F}, {130.0F, 0.0F}, {150.0F, 150.0F},
                                    "<", 80, kSecondaryColour);
  engine::Button& next = TextButton("Next", root, {1.0F, 0.5F}, {-130.0F, 0.0F}, {150.0F, 150.0F},
                                    ">", 80, kSecondaryColour);
  store.prevBtn = engine::Ref<engine::Button>(prev);
  store.nextBtn = engine::Ref<engine::Button>(next);

  RectTransform& aspectsBox =
      UiRect("Aspects", root, {0.0F, 0.0F}, {0.0F, 0.0F}, {40.0F, 40.0F}, {560.0F, 150.0F});
  Panel(aspectsBox, kPanelColour);
  Fill("Title", aspectsBox, {520.0F, 60.0F}, "Capacidade", 38, Color::White(), {0.0F, 35.0F},
       engine::TextAnchor::kMiddleLeft);
  auto& aspects = aspectsBox.gameObject().AddComponent<game::CarAspects>();
  RectTransform& track = Centred("Track", aspectsBox, {0.0F, -30.0F}, {520.0F, 36.0F});
  Panel(track, Color{0.2F, 0.22F, 0.3F, 1.0F});
  RectTransform& bar = Centred("Fill", track, {}, {520.0F, 36.0F});
  engine::Image& fill = Panel(bar, kButtonColour);
  fill.type() = engine::ImageType::kFilled;
  fill.fillMethod() = engine::FillMethod::kHorizontal;
  fill.SetFillAmount(0.0F);
  aspects.capacity = engine::Ref<engine::Image>(fill);
  store.aspects = engine::Ref<game::CarAspects>(aspects);

  RectTransform& buy =
      UiRect("BuyOption", root, {1.0F, 0.0F}, {1.0F, 0.0F}, {-40.0F, 40.0F}, {560.0F, 150.0F});
  Panel(buy, kPanelColour);
  engine::Text& price = Fill("Price", buy, {280.0F, 70.0F}, "", 52, kCoinColour, {-130.0F, 20.0F},
                             engine::TextAnchor::kMiddleRight);
  Fill("Coins", buy, {280.0F, 40.0F}, "moedas", 30, Color::White(), {-130.0F, -35.0F},
       engine::TextAnchor::kMiddleRight);
  store.carPrice = engine::Ref<engine::Text>(price);
  engine::Button& buyButton = TextButton("Comprar", buy, {0.5F, 0.5F}, {140.0F, 0.0F},
                                         {240.0F, 110.0F}, "Comprar", 40, kButtonColour);
  store.buyOption = engine::Ref<GameObject>(buy.gameObject());
  // Over the buy box: an owned car says so instead.
  RectTransform& owned =
      UiRect("BoughtWarn", root, {1.0F, 0.0F}, {1.0F, 0.0F}, {-40.0F, 200.0F}, {560.0F, 80.0F});
  Panel(owned, Color{0.2F, 0.62F, 0.32F, 0.95F});
  Fill("Text", owned, {540.0F, 80.0F}, "Este carro já é seu", 38);
  store.boughtWarn = engine::Ref<GameObject>(owned.gameObject());

  exit = &TextButton("Exit", root, {0.5F, 0.0F}, {0.0F, 100.0F}, {300.0F, 110.0F}, "Sair", 48,
                     Color{0.85F, 0.2F, 0.2F, 1.0F});
  const engine::Ref<game::InGameStoreUI> storeRef(store);
  prev.onClick().AddUnownedListener([storeRef] {
    if (game::InGameStoreUI* s = storeRef.Get()) s->ChooseCar(false);
  });
  next.onClick().AddUnownedListener([storeRef] {
    if (game::InGameStoreUI* s = storeRef.Get()) s->ChooseCar(true);
  });
  buyButton.onClick().AddUnownedListener([storeRef] {
    if (game::InGameStoreUI* s = storeRef.Get()) s->Comprar();
  });
  canvas.SetActive(false);
  return store;
}

// The parts of the garage screen that the caller wires up: the canvas to show and hide, the text
// to fill on entry and the button that ends the visit. All are borrowed from the canvas object.
struct GarageScreen {
  GameObject* canvas = nullptr;
  engine::Text* list = nullptr;
  engine::Button* exit = nullptr;
};

// The garage lot: what the player owns, and the way out.
GarageScreen BuildGarageScreen() {
  GameObject& canvas = Canvas("GarageCanvas", 2);
  RectTransform& box = Centred("GaragePanel", canvas.transform(), {}, {1000.0F, 620.0F});
  Panel(box, Color{0.08F, 0.1F, 0.14F, 0.92F}, true);
  Fill("Title", box, {900.0F, 90.0F}, "Garagem", 64, kCoinColour, {0.0F, 240.0F});
  GarageScreen screen;
  // Left empty here, because the list is written each time the player enters the garage.
  screen.list = &Fill("Cars", box, {900.0F, 330.0F}, "", 38, Color::White(), {0.0F, 20.0F});
  Fill("Hint", box, {900.0F, 50.0F}, "Troque de carro e pinte-o no menu.", 30,
       Color{0.75F, 0.8F, 0.88F, 1.0F}, {0.0F, -175.0F});
  screen.exit = &TextButton("Exit", box, {0.5F, 0.5F}, {0.0F, -245.0F}, {300.0F, 100.0F}, "Sair",
                            46, Color{0.85F, 0.2F, 0.2F, 1.0F});
  canvas.SetActive(false);
  screen.canvas = &canvas;
  return screen;
}

// The names of the cars in the saved garage, one a line.
std::string GarageList(const game::GameStoreScriptable& catalog) {
  // Each name brings its own line break in front, so the heading stands on a line of its own: two
  // cars A and B give "Seus carros:", then A, then B. A car owned twice is listed twice.
  std::string names;
  for (const game::Car& car : game::Save::cars()) {
    // The index comes from the save and may not fit this catalog, so both ends are checked before
    // the lookup. With three models, an index of 3 or -1 is skipped, and if nothing is left the
    // text says there are no cars.
    if (car.storeIndex < 0 || static_cast<std::size_t>(car.storeIndex) >= catalog.cars.size())
      continue;
    names += "\n" + catalog.cars[static_cast<std::size_t>(car.storeIndex)].name;
  }
  return names.empty() ? std::string("Nenhum carro") : "Seus carros:" + names;
}

// ---- Tutorial -------------------------------------------------------------------------------

// The tap-through tutorial over the drive, shown on the first drive only. `hints` holds, page by
// page, what the hint arrow points at (null: the arrow stays where the page before left it);
// the dialog's "tap to continue" stands in front.
void BuildTutorial(game::ScoreUI& score, std::vector<RectTransform*> hints) {
  std::optional<game::TutorialScriptable> pages = game::TutorialScriptable::Load();
  if (!pages) return;
  GameObject& canvas = Canvas("TutorialCanvas", 6);
  RectTransform& cover = Stretch("Tutorial", canvas.transform());
  Panel(cover, Color{0.0F, 0.0F, 0.0F, 0.35F}, true);
  auto& tutorial = cover.gameObject().AddComponent<game::TutorialController>();
  RectTransform& dialog =
      UiRect("Dialog", cover, {0.5F, 0.0F}, {0.5F, 0.0F}, {0.0F, 170.0F}, {1100.0F, 260.0F});
  Panel(dialog, Color{0.1F, 0.12F, 0.18F, 0.95F});
  auto& group = dialog.gameObject().AddComponent<engine::CanvasGroup>();
  group.blocksRaycasts() = false;
  tutorial.DialogPanel = engine::Ref<engine::CanvasGroup>(group);
  tutorial.description = engine::Ref<engine::Text>(
      Fill("Description", dialog, {1020.0F, 170.0F}, "", 42, Color::White(), {0.0F, 20.0F}));
  engine::Text& tap = Fill("Tap", dialog, {1020.0F, 40.0F}, "Toque para continuar", 28, kCoinColour,
                           {0.0F, -100.0F});
  RectTransform& intro =
      UiRect("Intro", cover, {0.5F, 0.0F}, {0.5F, 0.0F}, {0.0F, 450.0F}, {1100.0F, 120.0F});
  Fill("Text", intro, {1100.0F, 120.0F}, "Bem-vindo à cidade", 80, Color::White());
  tutorial.intro = engine::Ref<GameObject>(intro.gameObject());
  tutorial.score = engine::Ref<game::ScoreUI>(score);
  tutorial.tutorial = std::make_shared<game::TutorialScriptable>(std::move(*pages));

  // The arrow: the controller moves the hint point to each page's anchor, the arrow follows it
  // with its tip and leans in from the screen's middle. Both share a parent centred on screen,
  // so their local positions say which quarter of the screen they are in.
  RectTransform& layer = Stretch("HintLayer", cover);
  RectTransform& point = Centred("HintPoint", layer, {}, {1.0F, 1.0F});
  RectTransform& arrow = Centred("HintArrow", layer, {}, {56.0F, 56.0F});
  arrow.SetPivot({0.5F, 0.97F});  // the chevron's tip
  Panel(arrow, Color::White()).sprite() = SpriteOf(CarArrowPicture());
  auto& pointer = arrow.gameObject().AddComponent<game::TutorialArrow>();
  pointer.rect = engine::Ref<RectTransform>(arrow);
  pointer.center = engine::Ref<RectTransform>(point);
  tutorial.tutorialArrow = engine::Ref<RectTransform>(point);
  // The welcome points at "tap to continue", from just above it.
  RectTransform& tapHint = Centred("TapHint", *tap.rectTransform(), {0.0F, 24.0F}, {1.0F, 1.0F});
  hints.insert(hints.begin(), &tapHint);
  for (RectTransform* hint : hints)
    tutorial.tutorialPoses.push_back(hint != nullptr ? engine::Ref<RectTransform>(*hint)
                                                     : engine::Ref<RectTransform>());
}

// Where a finger or the mouse turns the chase camera: everywhere but the player input's touch
// zones for the pedals and the steering (bottom left and right), so driving does not turn it.
void BuildDragAreas(RectTransform& gameplay, const engine::Ref<Mavren::CarCamera>& chase,
                    const game::CustomInput& input) {
  const float left = input.steerRightZone.max.x;
  const float right = input.brakeZone.min.x;
  const float top = std::max(input.steerLeftZone.max.y, input.handbrakeZone.max.y);
  const auto area = [&](const char* name, Vector2 min, Vector2 max) {
    RectTransform& rect = Stretch(name, gameplay);
    rect.SetAnchors(min, max);
    Panel(rect, Color{0.0F, 0.0F, 0.0F, 0.0F}, true);
    auto& drag = rect.gameObject().AddComponent<game::CustomMobileDrag>();
    drag.customSensitivity = 1.5F;
    drag.onDrag.AddUnownedListener([chase](Vector2 slide) {
      if (Mavren::CarCamera* c = chase.Get()) c->OnDrag(slide);
    });
  };
  area("DragArea", {left, 0.0F}, {right, 1.0F});
  area("DragAreaTop", {0.0F, top}, {1.0F, 1.0F});
}

// The pedals and steering marks over the touch zones, hidden until the first touch.
TouchControls& BuildTouchPads(RectTransform& gameplay, const game::CustomInput& input,
                              GameObject& controls) {
  // The marks are anchored to the very zones the input uses, so what the player sees matches what
  // reacts at any screen size. Changing a zone in the input moves its pad without an edit here.
  RectTransform& pads = Stretch("TouchPads", gameplay);
  const auto pad = [&pads](const char* name, const kit::UserInput::Zone& zone, const char* label) {
    RectTransform& rect = Stretch(name, pads);
    rect.SetAnchors(zone.min, zone.max);
    RectTransform& face = Stretch("Face", rect);
    // Makes the face 16 units smaller than its zone, 8 on each side, so neighbouring pads are
    // visibly apart while the zones themselves still touch.
    face.SetSizeDelta({-16.0F, -16.0F});
    // A raycast target, so the camera's drag areas never see a driving finger.
    Panel(face, Color{0.85F, 0.9F, 1.0F, 0.22F}, true);
    Fill("Label", face, {200.0F, 60.0F}, label, 34, Color{1.0F, 1.0F, 1.0F, 0.85F});
  };
  pad("SteerLeft", input.steerLeftZone, "<");
  pad("SteerRight", input.steerRightZone, ">");
  pad("Brake", input.brakeZone, "Freio");
  pad("Throttle", input.throttleZone, "Acelerar");
  pad("Handbrake", input.handbrakeZone, "Freio de mão");
  pad("Boost", input.boostZone, "Nitro");
  pads.gameObject().SetActive(false);
  // Sits on the controls object and not on the pads, because a component on the hidden pads could
  // not be the one to show them.
  auto& touch = controls.AddComponent<TouchControls>();
  touch.pads = engine::Ref<GameObject>(pads.gameObject());
  return touch;
}

}  // namespace

void BuildGameplayScene(engine::Scene& /*scene*/) {
  // Started on its own (`--scene`), the drive still looks as the player set the options.
  game::GameOptions::ApplyStored();
  // Every later scene's save component reloads the files and takes over the facade.
  game::Save& save = GameObject::Create("Save").AddComponent<game::Save>();
  GameObject::Create("Orientation").AddComponent<game::OrientationManager>();
  // The stored graphics options (a drive started without the menu too), then the first
  // drive's check that the automatic level suits this machine.
  GameObject::Create("QualityCheck").AddComponent<game::AutoQualityCheck>();
  // The ad service starts once per run, here too when the drive is started on its own.
  GameObject::Create("Monetise").AddComponent<game::MonetiseInitializer>();

  const CityLayout city = CityLayout::Generate(kCitySeed);
  BuildDayCycle(BuildSun());
  BuildCity(city);
  const CityMap mapPixels = CityMap::Render(city, kMapPixels, kMapHalfExtent);
  const engine::Sprite picture = SpriteOf(
      engine::Texture::FromPixels(mapPixels.width, mapPixels.height, mapPixels.rgba, "CityMap"));

  const auto factory = std::make_shared<const CarFactory>();
  const std::shared_ptr<const game::GameStoreScriptable> catalog = LoadStoreCatalog(factory);

  auto& manager = GameObject::Create("TargetManager").AddComponent<game::TargetManager>();
  game::GPS& gps = BuildGps(city);
  std::vector<engine::Ref<engine::Transform>> spawns = BuildSpawnPoints(city);

  // The police start round the spawn point the player chose, out of its sight.
  const std::size_t chosen = static_cast<std::size_t>(
      std::clamp(game::SceneProps::spawnPoint, 0, static_cast<int>(city.spawnPoints.size()) - 1));
  const Vector3 around = city.spawnPoints[chosen].position;
  std::vector<engine::Transform*> police;
  std::vector<game::PursuitDriver*> drivers;
  for (game::PursuitAIControl* car : BuildPolice(city, *factory, around, kPoliceCount, true)) {
    police.push_back(&car->transform());
    drivers.push_back(car);
  }
  // Two more that lead the player's car instead of following its trail; they get its body when
  // the target manager hands the car over.
  auto& copTargets = GameObject::Create("CopTargets").AddComponent<CopTargets>();
  for (game::CopAiControl* car :
       BuildInterceptors(city, *factory, around, kPoliceCount, kInterceptorCount, true)) {
    police.push_back(&car->transform());
    drivers.push_back(car);
    copTargets.police.emplace_back(*car);
  }

  GameObject& controls = GameObject::Create("Controls");
  auto& input = controls.AddComponent<game::CustomInput>();
  engine::Camera& camera = BuildMainCamera();
  Mavren::CarCamera& chase = BuildChaseCamera(camera, input, 1 << CityLayout::kSolidLayer);

  // The driving interface; the drag areas first, so every other control lies above them.
  GameObject& hud = Canvas("Hud", 0);
  RectTransform& gameplay = Stretch("Gameplay", hud.transform());
  const engine::Ref<Mavren::CarCamera> chaseRef(chase);
  BuildDragAreas(gameplay, chaseRef, input);
  TouchControls& touch = BuildTouchPads(gameplay, input, controls);
  // The top strip sits below the ad banner.
  RectTransform& top = Stretch("Top", gameplay);
  top.gameObject().AddComponent<game::AdBannerLayoutResizer>().rectTransform =
      engine::Ref<RectTransform>(top);
  const ScorePanel score = BuildScorePanel(top, 60.0F);

  RectTransform& gauge = UiRect("Speedometer", gameplay, {1.0F, 0.0F}, {1.0F, 0.0F},
                                {-30.0F, 30.0F}, {380.0F, 120.0F});
  Panel(gauge, kPanelColour);
  engine::Text& speedText = Fill("Speed", gauge, {350.0F, 120.0F}, "0 km/h", 64, Color::White(), {},
                                 engine::TextAnchor::kMiddleRight);
  auto& speed = gauge.gameObject().AddComponent<SpeedLabel>();
  speed.label = engine::Ref<engine::Text>(speedText);

  const MinimapParts minimap = BuildMinimap(gameplay, picture, gps, police);
  // Where the player chose to go (the full map's taps and pins), named by the city's streets.
  auto& destination = GameObject::Create("GpsDestination").AddComponent<game::GpsDestination>();
  destination.gps = engine::Ref<game::GPS>(gps);
  destination.nameAt = [streets = CityStreets(city)](Vector3 at) { return streets.NameAt(at); };
  destination.maps.emplace_back(*minimap.nodes);
  BuildDestinationPanel(top, gps, destination);
  // Above the thumbs once the pads show: the left pads reach 35 % up, the right ones 55 %.
  touch.lifts.push_back({engine::Ref<RectTransform>(*minimap.frame), {0.0F, 0.37F}});
  touch.lifts.push_back({engine::Ref<RectTransform>(gauge), {1.0F, 0.57F}});
  RectTransform& keyHint =
      UiRect("KeyHint", gameplay, {0.5F, 0.0F}, {0.5F, 0.0F}, {0.0F, 16.0F}, {1100.0F, 44.0F});
  Panel(keyHint, Color{0.02F, 0.03F, 0.05F, 0.45F});
  engine::Text& keyHintText =
      Fill("Text", keyHint, {1080.0F, 44.0F},
           "WASD: dirigir  Espaço: freio de mão  R: desvirar  M: mapa  Esc: pausa  Arrastar: olhar",
           24, Color{0.85F, 0.88F, 0.95F, 0.9F});
  // The player's keys, or the pad's buttons while the pad is in use.
  auto& keyHelp = keyHint.gameObject().AddComponent<game::KeyHelp>();
  keyHelp.label = engine::Ref<engine::Text>(keyHintText);
  keyHelp.keyboard =
      "{throttle}{steer_left}{brake}{steer_right}: dirigir  {handbrake}: freio de mão  "
      "{reset}: desvirar  {map}: mapa  {pause}: pausa  Arrastar: olhar";
  // As long as the keyboard's line, so it fits the same strip.
  keyHelp.pad =
      "LS: dirigir  RT/LT: acelerar/frear  A: freio de mão  Y: desvirar  Back: mapa  Start: pausa";
  touch.keyHint = engine::Ref<GameObject>(keyHint.gameObject());
  manager.minimap = engine::Ref<game::MinimapController>(*minimap.controller);
  auto& setup = GameObject::Create("PlayerSetup").AddComponent<PlayerCarSetup>();
  setup.speed = engine::Ref<SpeedLabel>(speed);
  manager.initializers.emplace_back(setup);
  manager.initializers.emplace_back(chase);
  manager.initializers.emplace_back(copTargets);
  // R puts the car back on its wheels, as in the test drive; boxed in by police (they halt
  // against it, and against a wall it stays pinned) it goes to the nearest clear lane.
  auto& reset = controls.AddComponent<ResetOnKey>();
  for (const CityWaypoint& waypoint : city.waypoints) {
    if (waypoint.neighbours.empty() || waypoint.weight != 1) continue;  // not at junctions
    const Vector3 along =
        city.waypoints[static_cast<std::size_t>(waypoint.neighbours.front())].position -
        waypoint.position;
    reset.roadPoints.push_back(
        {waypoint.position, std::atan2(along.x, along.z) * engine::kRad2Deg});
  }
  reset.retell.emplace_back(chase);
  manager.initializers.emplace_back(reset);
  manager.initializers.emplace_back(controls.AddComponent<game::PadRumble>());

  // Its own canvas above the tutorial's, so pausing during the tutorial still reaches its
  // buttons.
  GameObject& pauseCanvas = Canvas("PauseCanvas", 8);
  game::PauseUI& pause = BuildPausePanel(pauseCanvas.transform(), gameplay.gameObject());
  // The pad's d-pad and A/B work the pause panel's buttons while it is shown.
  auto& padMenu = pauseCanvas.AddComponent<game::PadNavigator>();
  padMenu.gated = true;
  padMenu.activeWhen = engine::Ref<GameObject>(pause.gameObject());
  const engine::Ref<game::PauseUI> pauseRef(pause);
  BuildRoomDrive({catalog, &manager, &gameplay, minimap.controller->iconsRect.Get(), &pause});
  TextButton("PauseButton", top, {0.0F, 1.0F}, {85.0F, -85.0F}, {110.0F, 110.0F}, "II", 56,
             kPanelColour)
      .onClick()
      .AddUnownedListener([pauseRef] {
        if (game::PauseUI* p = pauseRef.Get()) p->Pause();
      });

  // Places: the car shop (its stand on the lot, in front of the showroom) and the garage.
  std::vector<PlaceInfo> places{
      {"CarShop", "Loja de carros", city.carShop.entrance, kShopColour, PinSymbol::kCar},
      {"Garage", "Garagem", city.garage.entrance, kGarageColour, PinSymbol::kHouse}};
  // The events to drive into, pinned on the full map after the places.
  std::vector<engine::GameObject*> policeObjects;
  for (engine::Transform* car : police)
    policeObjects.push_back(&car->gameObject());
  for (EventPin& pin : BuildCityEvents(
           {&city, &gps, catalog, score.system->animatedCoins.Get(), std::move(policeObjects)})) {
    places.push_back(
        {std::move(pin.name), std::move(pin.title), pin.position, pin.colour, pin.symbol});
  }
  GameObject& fullMap = BuildFullMap(picture, gps, places, destination);
  const engine::Ref<GameObject> fullMapRef(fullMap);
  TextButton("MapButton", top, {0.0F, 1.0F}, {250.0F, -85.0F}, {180.0F, 110.0F}, "Mapa", 44,
             kPanelColour)
      .onClick()
      .AddUnownedListener([fullMapRef] {
        if (GameObject* m = fullMapRef.Get()) m->SetActive(true);
      });
  auto& keys = controls.AddComponent<GameplayKeys>();
  keys.pause = pauseRef;
  keys.fullMap = fullMapRef;
  // The best run's ghost follows the score system's car; G shows it.
  controls.AddComponent<game::GhostCar>();

  GameObject& actionCanvas = Canvas("ActionCanvas", 1);
  auto& blips = GameObject::Create("Blips").AddComponent<game::BlipsBehaviour>();
  blips.interactionButton =
      engine::Ref<game::BlipInteractionButton>(BuildInteractionButton(actionCanvas));
  blips.actionCanvas = engine::Ref<GameObject>(actionCanvas);
  blips.gameplayCanvas = engine::Ref<GameObject>(hud);

  const Popups popups = BuildPopups();
  game::ShowSaveProblemsIn(save, *popups.aviso);
  engine::Button* storeExit = nullptr;
  game::InGameStoreUI& store = BuildStore(catalog, popups, storeExit);
  GameObject& stand = GameObject::Create("ShopStand");
  stand.transform().SetPositionAndRotation(
      city.carShop.center + Vector3{0.0F, city.settings.kerbHeight, -8.0F},
      engine::Quaternion::Euler(0.0F, 215.0F, 0.0F));
  // The shop's own view of the stand, over the chase camera while the shop is open.
  GameObject& shopCameraObject = GameObject::Create("ShopCamera");
  auto& shopCamera = shopCameraObject.AddComponent<engine::Camera>();
  shopCamera.depth = 10.0F;
  shopCamera.fieldOfView = game::CameraTransitions::kToFov;
  // Each entry into the shop zooms in on the stand.
  shopCameraObject.AddComponent<game::CameraTransitions>().cam =
      engine::Ref<engine::Camera>(shopCamera);
  shopCamera.backgroundColor = camera.backgroundColor;
  shopCameraObject.transform().SetPosition(stand.transform().position() +
                                           Vector3{-4.0F, 2.6F, -9.5F});
  shopCameraObject.transform().LookAt(stand.transform().position() + Vector3{0.0F, 0.6F, 0.0F});
  shopCameraObject.SetActive(false);

  game::BlipPoint& shop = PlaceZone(places[0], *storeExit);
  shop.point = engine::Ref<engine::Transform>(stand.transform());
  blips.carShopBlip = engine::Ref<game::BlipPoint>(shop);
  const engine::Ref<game::InGameStoreUI> storeRef(store);
  const engine::Ref<engine::Transform> standRef(stand.transform());
  const engine::Ref<GameObject> shopCameraRef(shopCameraObject);
  shop.onEnter.AddUnownedListener([storeRef, standRef, shopCameraRef] {
    if (GameObject* view = shopCameraRef.Get()) view->SetActive(true);
    if (game::InGameStoreUI* s = storeRef.Get()) s->SetSpawnPosition(standRef);
  });
  shop.onExit.AddUnownedListener([storeRef, shopCameraRef] {
    if (GameObject* view = shopCameraRef.Get()) view->SetActive(false);
    if (game::InGameStoreUI* s = storeRef.Get()) s->gameObject().SetActive(false);
  });

  const GarageScreen garageScreen = BuildGarageScreen();
  game::BlipPoint& garage = PlaceZone(places[1], *garageScreen.exit);
  garage.point = engine::Ref<engine::Transform>(garage.transform());
  const engine::Ref<GameObject> garageRef(*garageScreen.canvas);
  const engine::Ref<engine::Text> garageListRef(*garageScreen.list);
  const engine::Ref<game::TargetManager> garageTarget(manager);
  // Filled on entering: the shop may have sold a car since. The garage also mends the car.
  garage.onEnter.AddUnownedListener([garageRef, garageListRef, catalog, garageTarget] {
    if (engine::Text* list = garageListRef.Get()) list->text() = GarageList(*catalog);
    const game::TargetManager* targets = garageTarget.Get();
    const kit::VehicleController* driven = targets != nullptr ? targets->target.Get() : nullptr;
    if (driven != nullptr) {
      if (auto* damage = driven->GetComponent<kit::DamageController>()) damage->Repair();
    }
    if (GameObject* screen = garageRef.Get()) screen->SetActive(true);
  });
  garage.onExit.AddUnownedListener([garageRef] {
    if (GameObject* screen = garageRef.Get()) screen->SetActive(false);
  });

  auto& spawner = GameObject::Create("CarSpawner").AddComponent<game::CarSpawner>();
  spawner.store = catalog;
  spawner.manager = engine::Ref<game::TargetManager>(manager);
  spawner.spawns = spawns;
  // Traffic round the player, and the chase's end: arrested or escaped.
  BuildCityLife({&city,
                 factory,
                 &gps,
                 drivers,
                 std::move(spawns),
                 &gameplay,
                 score.system->animatedCoins.Get(),
                 {engine::Ref<kit::PlayerInitializer>(chase)}});
  spawner.gps = engine::Ref<game::GPS>(gps);

  auto& ads = GameObject::Create("Ads").AddComponent<game::GameplayAds>();
  ads.useBanner = true;

  if (!engine::Prefs::HasKey(kTutorialSeenKey)) {
    // After the welcome: driving (the pedals' zone), the score, the coins, the camera (above
    // the car), the police (on the minimap).
    const auto hintAt = [&gameplay](const char* name, Vector2 anchor) -> RectTransform* {
      return &UiRect(name, gameplay, anchor, {0.5F, 0.5F}, {0.0F, 0.0F}, {1.0F, 1.0F});
    };
    const kit::UserInput::Zone& pedal = input.throttleZone;
    engine::CanvasGroup* live = score.ui->scoreGroup.Get();
    BuildTutorial(*score.ui,
                  {hintAt("DriveHint", (pedal.min + pedal.max) * 0.5F),
                   live != nullptr ? dynamic_cast<RectTransform*>(&live->transform()) : nullptr,
                   score.coins, hintAt("CameraHint", {0.6F, 0.62F}), minimap.frame});
    engine::Prefs::SetInt(kTutorialSeenKey, 1);
  }

  // Pictures of the events drive the car from a script of their own.
  const std::string eventsScript = EventsScript::FromEnvironment();
  if (!eventsScript.empty()) controls.AddComponent<EventsScript>().script = eventsScript;
  // Pictures and demos drive the car from a script named in the environment.
  const std::string script = GameplayScript::FromEnvironment();
  if (!script.empty()) {
    auto& driver = controls.AddComponent<GameplayScript>();
    driver.script = script;
    driver.pause = pauseRef;
    driver.shop = engine::Ref<game::BlipPoint>(shop);
    driver.fullMap = fullMapRef;
  }
}

}  // namespace content
