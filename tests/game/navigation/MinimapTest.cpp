#include <gtest/gtest.h>

#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefab.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiLineRenderer.h"
#include "game/navigation/GPS.h"
#include "game/navigation/MinimapController.h"
#include "game/navigation/MinimapNodes.h"
#include "game/navigation/RouteDrawer.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using game::MinimapController;

constexpr float kScale = 1000.0F;  // world m from the centre to the map's edge
constexpr float kTolerance = 0.01F;

// A 1920 × 1080 screen (canvas pixels are screen pixels) with a 400 × 400 minimap window at its
// centre (960, 540); the 1024 × 1024 map picture inside it, and the icon layer over the map with
// its origin at the map's lower-left corner, as the HUD lays them out.
class MinimapTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Platform::screen().width = 1920;
    engine::Platform::screen().height = 1080;
    engine::GameObject& canvasObject =
        engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvasObject.AddComponent<engine::Canvas>();
    engine::RectTransform& window =
        engine::RectTransform::CreateChild("Minimap", canvasObject.transform(), {}, {400, 400});
    window.gameObject().AddComponent<engine::RectMask>();
    map = &engine::RectTransform::CreateChild("Map", window, {}, {1024, 1024});
    map->gameObject().AddComponent<engine::Image>();
    icons = &engine::RectTransform::CreateChild("Icons", *map, {}, {1024, 1024});
    icons->SetAnchors({0, 0}, {0, 0});
    icons->SetPivot({0, 0});
    icons->SetAnchoredPosition({0, 0});

    controller = &engine::GameObject::Create("MinimapController").AddComponent<MinimapController>();
    controller->map = map;
    controller->iconsRect = engine::Ref<engine::Transform>(*icons);
    controller->scale = kScale;
    controller->markerTemplate =
        engine::Prefab{"Icon", [](engine::Transform* parent) -> engine::GameObject& {
                         engine::RectTransform& rect =
                             engine::RectTransform::CreateChild("Icon", *parent, {}, {32, 32});
                         rect.gameObject().AddComponent<engine::Image>();
                         return rect.gameObject();
                       }};
    car = &engine::GameObject::Create("Car").transform();
    Step();
  }

  engine::RectTransform& NewIconAt(Vector3 world) {
    engine::RectTransform* icon = controller->NewIcon(world, std::nullopt);
    EXPECT_NE(icon, nullptr);
    return *icon;
  }

  engine::RectTransform* map = nullptr;
  engine::RectTransform* icons = nullptr;
  MinimapController* controller = nullptr;
  engine::Transform* car = nullptr;
};

void ExpectNear(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

TEST_F(MinimapTest, IconsSpanTheMapAtPlusMinusScaleAndStickToItsEdgeBeyond) {
  struct Case {
    Vector3 world;
    Vector2 local;
  };
  const Case cases[] = {
      {{kScale, 0, -kScale}, {1024, 0}},
      {{-kScale, 0, kScale}, {0, 1024}},
      {{0, 50, 0}, {512, 512}},
      {{2 * kScale, 0, 0}, {1024, 512}},
      {{-3 * kScale, 0, kScale / 2}, {0, 768}},
      {{kScale / 4, 0, -5 * kScale}, {640, 0}},
  };
  engine::RectTransform& icon = NewIconAt({});
  icon.SetLocalPosition({0, 0, 7});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "world " << c.world.x << ", " << c.world.z);
    const Vector3 world = controller->WorldToMinimapIcon(icon, c.world, false);
    const Vector3 local = icon.localPosition();
    ExpectNear({local.x, local.y}, c.local);
    EXPECT_FLOAT_EQ(local.z, 7.0F);  // the icon's own depth is kept
    // Unturned map at scale 1: the map's lower-left corner is at (448, 28) on screen.
    ExpectNear({world.x, world.y}, {448 + c.local.x, 28 + c.local.y});
  }
}

TEST_F(MinimapTest, KeepBoundsClampsTheIconsScreenPositionIntoTheBounds) {
  controller->bounds = {500, 100, 1400, 900};
  engine::RectTransform& icon = NewIconAt({});
  struct Case {
    Vector3 world;
    Vector2 screen;
  };
  const Case cases[] = {
      {{kScale, 0, -kScale}, {1400, 100}},  // beyond maxX and below minY
      {{-kScale, 0, kScale}, {500, 900}},   // beyond minX and above maxY
      {{0, 0, 0}, {960, 540}},              // inside: untouched
  };
  for (const Case& c : cases) {
    const Vector3 world = controller->WorldToMinimapIcon(icon, c.world, true);
    ExpectNear({world.x, world.y}, c.screen);
    ExpectNear({icon.position().x, icon.position().y}, c.screen);
  }
  // Without keepBounds the same icon goes to the map's corner again.
  const Vector3 free = controller->WorldToMinimapIcon(icon, {kScale, 0, -kScale}, false);
  ExpectNear({free.x, free.y}, {1472, 28});
}

TEST_F(MinimapTest, WorldToMinimapIsRelativeToTheControllerAndClamped) {
  controller->transform().SetPosition({100, 0, 100});
  controller->scale = 100;
  struct Case {
    Vector3 world;
    Vector2 map;
  };
  const Case cases[] = {
      {{100, 0, 100}, {0.5F, 0.5F}}, {{200, 9, 0}, {1, 0}},       {{150, 0, 150}, {0.75F, 0.75F}},
      {{900, 0, -900}, {1, 0}},      {{-500, 0, 50}, {0, 0.25F}},
  };
  for (const Case& c : cases) {
    car->SetPosition(c.world);
    ExpectNear(controller->WorldToMinimap(*car), c.map);
  }
}

TEST_F(MinimapTest, WithoutATargetTheMapStaysAsItIs) {
  Step(3);
  EXPECT_FLOAT_EQ(map->localScale().x, 1.0F);
  ExpectNear(map->pivot(), {0.5F, 0.5F});
}

// The car's point of the map sits at the window's centre whatever the car's place, heading and
// the zoom; the map is drawn `zoom` times its size and turned so the car's forward points up.
TEST_F(MinimapTest, MapStepCentresZoomsAndTurnsWithTheCar) {
  controller->target = car;
  struct Case {
    Vector3 carAt;
    float heading;  // degrees about the world up axis
    float zoom;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, 1},
      {{500, 0, -250}, 90, 2},
      {{-300, 0, 700}, 210, 1.5F},
      {{0, 0, 0}, 90, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "heading " << c.heading << " zoom " << c.zoom);
    car->SetPositionAndRotation(c.carAt, engine::Quaternion::Euler(0, c.heading, 0));
    controller->zoom = c.zoom;
    engine::RectTransform& atCar = NewIconAt(c.carAt);
    // 100 m ahead of the car, wherever it faces.
    engine::RectTransform& ahead = NewIconAt(c.carAt + car->forward() * 100.0F);
    Step();
    EXPECT_FLOAT_EQ(map->localScale().x, c.zoom);
    EXPECT_FLOAT_EQ(map->localScale().y, c.zoom);
    EXPECT_NEAR(controller->eul.z, c.heading, 0.01F);
    ExpectNear(controller->mapPos2D, {(c.carAt.x / kScale + 1) / 2, (c.carAt.z / kScale + 1) / 2});
    ExpectNear({atCar.position().x, atCar.position().y}, {960, 540});
    // 100 m is 51.2 map units, drawn zoom times larger, straight up the screen.
    ExpectNear({ahead.position().x, ahead.position().y}, {960, 540 + 51.2F * c.zoom});
  }
}

TEST_F(MinimapTest, HeadingOf90TurnsTheMapBy90AboutTheScreenAxis) {
  controller->target = car;
  car->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  Step();
  const Vector3 right = map->rotation() * Vector3::Right();
  EXPECT_NEAR(right.x, 0, 1e-5F);
  EXPECT_NEAR(right.y, 1, 1e-5F);
  EXPECT_NEAR(right.z, 0, 1e-5F);
}

TEST_F(MinimapTest, NewIconShowsTheSpriteUnderTheIconLayerAndStaysPut) {
  const engine::Sprite sprite("shop", {64, 64});
  engine::RectTransform* icon = controller->NewIcon({kScale / 2, 0, 0}, sprite);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->parent(), icons);
  ASSERT_NE(icon->gameObject().GetComponent<engine::Image>(), nullptr);
  ASSERT_TRUE(icon->gameObject().GetComponent<engine::Image>()->sprite());
  EXPECT_EQ(icon->gameObject().GetComponent<engine::Image>()->sprite()->name, "shop");
  ExpectNear({icon->localPosition().x, icon->localPosition().y}, {768, 512});
  controller->target = car;
  car->SetPosition({300, 0, 300});
  Step(5);
  ExpectNear({icon->localPosition().x, icon->localPosition().y}, {768, 512});
}

TEST_F(MinimapTest, NewIconWithoutTemplateOrLayerMakesNothing) {
  controller->markerTemplate = {};
  EXPECT_EQ(controller->NewIcon({}, std::nullopt), nullptr);
  EXPECT_EQ(icons->childCount(), 0);
}

TEST_F(MinimapTest, IsTheScenesSingleInstance) {
  EXPECT_EQ(MinimapController::instance(), controller);
}

// The route line over the map: its origin at the map's centre (pivot at its lower-left corner),
// 512 ÷ scale pixels a metre, so it lines up with the icons; a GPS over a road of five
// waypoints along x.
class MinimapNodesTest : public MinimapTest {
 protected:
  void SetUp() override {
    MinimapTest::SetUp();
    engine::RectTransform& lineRect =
        engine::RectTransform::CreateChild("Route", *map, {}, {1024, 1024});
    lineRect.SetPivot({0, 0});
    lineRect.SetAnchoredPosition({0, 0});
    line = &lineRect.gameObject().AddComponent<engine::UiLineRenderer>();
    line->offset() = {512.0F / kScale, 512.0F / kScale};
    engine::RectTransform& markerRect =
        engine::RectTransform::CreateChild("Destination", *icons, {}, {48, 48});
    marker = &markerRect.gameObject().AddComponent<engine::Image>();

    engine::GameObject& gpsObject = engine::GameObject::Create("GPS");
    gpsObject.AddComponent<game::RouteDrawer>();
    gps = &gpsObject.AddComponent<game::GPS>();
    for (int i = 0; i < 5; ++i) {
      gps->points.push_back({{i + 1 < 5 ? i + 1 : 3}, {100.0F * static_cast<float>(i), 0, 0}, 0});
    }
    gps->BuildGraph();
    nodes = &engine::GameObject::Create("MinimapNodes").AddComponent<game::MinimapNodes>();
    nodes->gps = *gps;
    nodes->lineRenderer = *line;
    nodes->marker = *marker;
    destination = &engine::GameObject::Create("Destination");
    destination->transform().SetPosition({400, 0, 0});
    Step();
  }
  Vector2 MarkerAt() const {
    return {marker->transform().localPosition().x, marker->transform().localPosition().y};
  }
  bool Shown() const { return line->IsEnabled() && marker->IsEnabled(); }

  engine::UiLineRenderer* line = nullptr;
  engine::Image* marker = nullptr;
  game::GPS* gps = nullptr;
  game::MinimapNodes* nodes = nullptr;
  engine::GameObject* destination = nullptr;
};

TEST_F(MinimapNodesTest, RouteAndMarkerShowOnlyWhileTheGPSIsOn) {
  EXPECT_FALSE(line->IsEnabled());
  EXPECT_FALSE(marker->IsEnabled());
  EXPECT_FALSE(nodes->activeRoute);
  gps->LigarGPS(car->gameObject(), *destination);
  ASSERT_TRUE(gps->gpsAtivado);
  Step(2);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(nodes->activeRoute);
  ASSERT_EQ(line->points().size(), 5U);
  EXPECT_EQ(line->points(), gps->route);
  // Arrival turns the GPS off, and the route and marker go with it.
  car->SetPosition({395, 0, 0});
  Step(2);
  EXPECT_FALSE(gps->gpsAtivado);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(nodes->activeRoute);
}

TEST_F(MinimapNodesTest, TheDestinationMarkerIsPlacedOnceAsTheGPSTurnsOn) {
  gps->LigarGPS(car->gameObject(), *destination);
  Step();
  ExpectNear(MarkerAt(), {(400 / kScale + 1) / 2 * 1024, 512});
  // The destination moves while the GPS stays on: the marker stays.
  destination->transform().SetPosition({300, 0, 10});
  Step(10);
  ASSERT_TRUE(gps->gpsAtivado);
  ExpectNear(MarkerAt(), {(400 / kScale + 1) / 2 * 1024, 512});
  // A new destination while on does not move it either.
  gps->LigarGPS(car->gameObject(), *destination);
  Step(3);
  ExpectNear(MarkerAt(), {(400 / kScale + 1) / 2 * 1024, 512});
  // Off and on again: placed anew.
  car->SetPosition({300, 0, 10});
  Step(2);
  ASSERT_FALSE(gps->gpsAtivado);
  car->SetPosition({0, 0, 0});
  destination->transform().SetPosition({100, 0, 0});
  gps->LigarGPS(car->gameObject(), *destination);
  Step();
  ExpectNear(MarkerAt(), {(100 / kScale + 1) / 2 * 1024, 512});
}

TEST_F(MinimapNodesTest, TheRouteLineLinesUpWithTheIconsOnTheTurningMap) {
  controller->target = car;
  controller->zoom = 1.5F;
  car->SetPositionAndRotation({150, 0, 40}, engine::Quaternion::Euler(0, 70, 0));
  gps->LigarGPS(car->gameObject(), *destination);
  Step(2);
  auto& lineRect = *line->rectTransform();
  for (const Vector3 point : line->points()) {
    engine::RectTransform& icon = NewIconAt(point);
    Step();
    const Vector2 local = line->LocalPoint(point);
    const Vector3 drawn = lineRect.LocalToWorld({local.x, local.y, 0});
    ExpectNear({drawn.x, drawn.y}, {icon.position().x, icon.position().y});
  }
}

}  // namespace
