/*
 * Tests how a place on the map offers itself to the player's car. The fixture builds a minimap,
 * two canvases, one shared button, a coordinator, a shop zone and a car; moving the car and
 * stepping a frame lets the zone detect it and put its title, icon and action on the button.
 * Pressing the button enters the place through the coordinator, which hides both canvases and
 * requests an interstitial, and the exit button reverses this. Tests move the car before they step
 * and read the results afterwards. A separate test at the end covers icons that turn towards the
 * minimap camera.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefab.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/ads/Monetise.h"
#include "game/ads/m_Interstitial.h"
#include "game/navigation/BillBoardIcones.h"
#include "game/navigation/BlipInteractionButton.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/navigation/MinimapController.h"
#include "services/AdNetwork.h"
#include "services/FakeAdNetwork.h"
#include "services/FakeFullScreenAd.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;
using game::BlipPoint;
using game::BlipsBehaviour;

// A layer number, not a mask: Zone() shifts it into one, 1 << 3 = 8.
constexpr int kCarLayer = 3;

// A city with a minimap, the gameplay and action canvases with the shared button, and a car
// (a kinematic box on the player layer) parked away from the shop's zone: a box 20 × 6 × 10 m
// at (100, 0, 0), turned 30° about the up axis.
class BlipsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The ad state is static and outlives a test, so it is cleared here and again in TearDown;
    // tests rely on starting with no interstitial wrapper.
    game::Monetise::ResetForTests();
    services::AdNetwork::SetCurrent(network);
    engine::Platform::screen().width = 1920;
    engine::Platform::screen().height = 1080;

    engine::GameObject& hud = engine::GameObject::CreateWith<engine::RectTransform>("HUD");
    hud.AddComponent<engine::Canvas>();
    gameplayCanvas = &hud;
    engine::GameObject& action = engine::GameObject::CreateWith<engine::RectTransform>("Action");
    action.AddComponent<engine::Canvas>();
    actionCanvas = &action;

    engine::RectTransform& buttonRect =
        engine::RectTransform::CreateChild("Interact", action.transform(), {0, -300}, {300, 90});
    auto& shared = buttonRect.gameObject().AddComponent<game::BlipInteractionButton>();
    shared.button = buttonRect.gameObject().AddComponent<engine::Button>();
    shared.title = engine::RectTransform::CreateChild("Title", buttonRect, {}, {200, 60})
                       .gameObject()
                       .AddComponent<engine::Text>();
    shared.icon = engine::RectTransform::CreateChild("Icon", buttonRect, {-110, 0}, {60, 60})
                      .gameObject()
                      .AddComponent<engine::Image>();
    // The button starts hidden, so Offered() is false until a zone shows it.
    buttonRect.gameObject().SetActive(false);
    button = &shared;

    engine::RectTransform& exitRect =
        engine::RectTransform::CreateChild("Exit", hud.transform(), {800, 450}, {120, 80});
    // The exit button has to exist before Zone() runs, which dereferences it for actionExit.
    exit = &exitRect.gameObject().AddComponent<engine::Button>();

    engine::RectTransform& map =
        engine::RectTransform::CreateChild("Map", hud.transform(), {}, {1024, 1024});
    icons = &engine::RectTransform::CreateChild("Icons", map, {}, {1024, 1024});
    auto& minimap = engine::GameObject::Create("Minimap").AddComponent<game::MinimapController>();
    minimap.iconsRect = engine::Ref<engine::Transform>(*icons);
    // World metres from the centre to the edge of the icon area: x = 1000 lands on the right edge,
    // x = -1000 on the left.
    minimap.scale = 1000.0F;
    minimap.markerTemplate =
        engine::Prefab{"Icon", [](engine::Transform* parent) -> engine::GameObject& {
                         engine::RectTransform& r =
                             engine::RectTransform::CreateChild("Icon", *parent, {}, {40, 40});
                         // The image is what carries the zone's sprite on the minimap, and the
                         // icon test reads it from here.
                         r.gameObject().AddComponent<engine::Image>();
                         return r.gameObject();
                       }};

    auto& blips = engine::GameObject::Create("Blips").AddComponent<BlipsBehaviour>();
    blips.interactionButton = shared;
    blips.actionCanvas = action;
    blips.gameplayCanvas = hud;
    coordinator = &blips;

    shop = &Zone("Shop", {100, 0, 0});
    blips.carShopBlip = *shop;

    engine::GameObject& carObject = engine::GameObject::Create("Car");
    carObject.layer() = kCarLayer;
    carObject.AddComponent<engine::BoxCollider>().size = {2, 1.5F, 4};
    auto& body = carObject.AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, the car stays exactly where a test puts it.
    body.isKinematic = true;
    body.useGravity = false;
    car = &carObject.transform();
    car->SetPosition({0, 0.75F, 0});
    // The first frame starts the components, and the shop's minimap icon is made then, so the
    // tests begin with one icon in place.
    Step();
  }
  void TearDown() override {
    EngineTest::TearDown();
    game::Monetise::ResetForTests();
    services::AdNetwork::SetCurrent(nullptr);
  }

  BlipPoint& Zone(const char* name, Vector3 at) {
    engine::GameObject& go = engine::GameObject::Create(name);
    go.transform().SetPosition(at);
    go.transform().SetRotation(engine::Quaternion::Euler(0, 30, 0));
    // The scale is the full size of the box, so the zone reaches 10 m along, 3 m up and 5 m across
    // from its centre.
    go.transform().SetLocalScale({20, 6, 10});
    auto& zone = go.AddComponent<BlipPoint>();
    // A mask with one bit set: colliders on other layers are ignored.
    zone.interactors = 1 << kCarLayer;
    zone.interactionTitle = std::string("Loja de ") + name;
    zone.interactionIcon = engine::Sprite(std::string("icon-") + name, {64, 64});
    zone.actionExit = *exit;
    return zone;
  }
  // A point `along` m down the zone's long axis and `across` m to its side.
  Vector3 InShop(float along, float across) const {
    // The offsets are in metres along the zone's turned axes and are not multiplied by its scale.
    // The added 0.75 m is half the car's height, which rests its box on the ground.
    return shop->transform().position() + shop->transform().right() * along +
           shop->transform().forward() * across + Vector3{0, 0.75F, 0};
  }
  // Reads the button's own flag, so hiding the action canvas around it does not change the answer.
  bool Offered() const { return button->gameObject().activeSelf(); }
  // Counts every listener on the shared button, those added by a test included.
  int Actions() const { return button->button->onClick().ListenerCount(); }

  std::shared_ptr<services::FakeAdNetwork> network = std::make_shared<services::FakeAdNetwork>();
  engine::GameObject* gameplayCanvas = nullptr;
  engine::GameObject* actionCanvas = nullptr;
  game::BlipInteractionButton* button = nullptr;
  engine::Button* exit = nullptr;
  engine::RectTransform* icons = nullptr;
  BlipsBehaviour* coordinator = nullptr;
  BlipPoint* shop = nullptr;
  engine::Transform* car = nullptr;
};

TEST_F(BlipsTest, TheZonesMinimapIconIsMadeOnceAtStartAndStaysPut) {
  ASSERT_EQ(icons->childCount(), 1);
  const engine::Transform& icon = icons->GetChild(0);
  // (100 / 1000 + 1) / 2 * 1024 = 563.2, right of the middle. The zone's z of 0 gives (0 + 1) / 2
  // * 1024 = 512 for y.
  EXPECT_NEAR(icon.localPosition().x, (100.0F / 1000.0F + 1) / 2 * 1024, 0.01F);
  EXPECT_NEAR(icon.localPosition().y, 512.0F, 0.01F);
  const auto* image = icon.gameObject().GetComponent<engine::Image>();
  ASSERT_TRUE(image->sprite());
  EXPECT_EQ(image->sprite()->name, "icon-Shop");
  // An icon that followed the zone would move to (-400 / 1000 + 1) / 2 * 1024 = 307.2; it must
  // still be at 563.2 five frames later.
  shop->transform().SetPosition({-400, 0, 300});
  Step(5);
  ASSERT_EQ(icons->childCount(), 1);
  EXPECT_NEAR(icons->GetChild(0).localPosition().x, (100.0F / 1000.0F + 1) / 2 * 1024, 0.01F);
}

TEST_F(BlipsTest, TheBoxIsTheZonesTurnedTransformAndOnlyTheInteractorLayersCount) {
  struct Case {
    Vector3 at;
    bool inside;
  };
  // The outside cases hold even counting the car's own size. Its unturned 2 × 4 m box reaches
  // about 0.5 + 1.73 = 2.2 m across the zone, so at 9.5 m its nearest part is still 7.3 m out,
  // beyond the 5 m half width. Taking the scale as half extents would let that case in.
  const Case cases[] = {
      {InShop(0, 0), true},
      {InShop(9.5F, 0), true},   // near the end of the 20 m long axis
      {InShop(0, 4.5F), true},   // near the side of the 10 m short axis
      {InShop(0, 9.5F), false},  // as far across is outside: half extents are half the scale
      {InShop(14, 0), false},
      {{100, 0.75F, 9.5F}, false},  // inside the unturned box's corner, outside the turned one
      {{100, 9, 0}, false},         // above the 6 m high box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << ", " << c.at.z);
    car->SetPosition(c.at);
    Step();
    EXPECT_EQ(shop->collided, c.inside);
    EXPECT_EQ(Offered(), c.inside);
    ASSERT_EQ(shop->colliders.size(), c.inside ? 1U : 0U);
    if (c.inside) {
      EXPECT_EQ(shop->colliders[0].Get(), car->GetComponent<engine::BoxCollider>());
    }
  }
  car->SetPosition(InShop(0, 0));
  // The car stays at the centre and only its layer changes, so the mask alone must make the zone
  // let go of it.
  car->gameObject().layer() = 0;
  Step();
  EXPECT_FALSE(shop->collided);
}

TEST_F(BlipsTest, DrivingInOffersTheButtonOnceAndLeavingClearsIt) {
  car->SetPosition(InShop(0, 0));
  Step();
  ASSERT_TRUE(Offered());
  EXPECT_EQ(button->title->text(), "Loja de Shop");
  ASSERT_TRUE(button->icon->sprite());
  EXPECT_EQ(button->icon->sprite()->name, "icon-Shop");
  EXPECT_EQ(Actions(), 1);
  Step(10);  // staying inside adds nothing
  EXPECT_EQ(Actions(), 1);
  // Another place (or anyone) hooked the shared button meanwhile: leaving clears that too.
  int others = 0;
  // This makes two listeners, so a zone that removed just its own action on leaving would still
  // leave a count of one.
  button->button->onClick().AddUnownedListener([&others] { ++others; });
  car->SetPosition({0, 0.75F, 0});
  Step();
  EXPECT_FALSE(Offered());
  EXPECT_EQ(Actions(), 0);
  EXPECT_FALSE(shop->collided);
  // Back in: offered again with exactly one action.
  car->SetPosition(InShop(1, 1));
  Step();
  EXPECT_TRUE(Offered());
  EXPECT_EQ(Actions(), 1);
}

TEST_F(BlipsTest, AZoneWithoutAnIconKeepsTheButtonsIcon) {
  BlipPoint& plain = Zone("Garage", {-200, 0, 0});
  // Cleared before the first step, so the zone never runs with an icon.
  plain.interactionIcon.reset();
  Step();
  // A recognisable sprite, set before the car arrives: if entering wrote or cleared the icon, the
  // name would no longer match.
  button->icon->sprite() = engine::Sprite("kept", {64, 64});
  car->SetPosition({-200, 0.75F, 0});
  Step();
  ASSERT_TRUE(Offered());
  EXPECT_EQ(button->title->text(), "Loja de Garage");
  EXPECT_EQ(button->icon->sprite()->name, "kept");
}

TEST_F(BlipsTest, EnteringHidesBothCanvasesAndLeavingShowsThemAndTheInterstitial) {
  // As the ad service does: the wrappers first, then the network is up.
  game::Monetise::intersticial = std::make_unique<game::m_Interstitial>("inter-unit");
  game::Monetise::initialized = true;
  int entered = 0;
  int left = 0;
  shop->onEnter.AddUnownedListener([&entered] { ++entered; });
  shop->onExit.AddUnownedListener([&left] { ++left; });
  car->SetPosition(InShop(0, 0));
  Step();

  // Runs the action the zone hooked up when the car drove in, so the whole path from button to
  // zone to coordinator is tested.
  button->button->onClick().Invoke();  // the player presses "enter"
  EXPECT_EQ(entered, 1);
  EXPECT_FALSE(gameplayCanvas->activeSelf());
  EXPECT_FALSE(actionCanvas->activeSelf());
  // An interstitial is requested and kept, not shown.
  ASSERT_EQ(network->PendingLoads(services::AdFormat::Interstitial), 1);
  // Completes the pending request by hand and keeps the ad, so that its show count can be checked.
  const std::shared_ptr<services::FakeFullScreenAd> prepared =
      network->CompleteLoad(services::AdFormat::Interstitial);
  // Gives the loaded ad a frame in which it would be shown if entering did that by mistake.
  Step();
  EXPECT_EQ(prepared->shows, 0);
  EXPECT_EQ(game::m_Interstitial::_interstitialAd, prepared);

  // The zone listens to this button through actionExit, so the click must raise onExit once and
  // bring both canvases back.
  exit->onClick().Invoke();  // the place's exit button
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(gameplayCanvas->activeSelf());
  EXPECT_TRUE(actionCanvas->activeSelf());
  // Ready to show: the wrapper asks for a fresh ad and shows it as it arrives.
  ASSERT_EQ(network->PendingLoads(services::AdFormat::Interstitial), 1);
  const std::shared_ptr<services::FakeFullScreenAd> shown =
      network->CompleteLoad(services::AdFormat::Interstitial);
  Step();
  EXPECT_EQ(shown->shows, 1);
}

TEST_F(BlipsTest, WithoutAnInterstitialUnitEnteringStillSwitchesTheCanvases) {
  // SetUp cleared the wrapper, so Enter has to cope with a null one on the way in and on the way
  // out.
  ASSERT_EQ(game::Monetise::intersticial, nullptr);
  coordinator->Enter(true);
  EXPECT_FALSE(gameplayCanvas->activeSelf());
  coordinator->Enter(false);
  EXPECT_TRUE(actionCanvas->activeSelf());
}

TEST_F(BlipsTest, APlaceDestroyedFromItsOwnEnterEventLeavesNothingDangling) {
  // The handler destroys the place while that place is still raising the event, so the code that
  // runs after the event must not depend on it.
  shop->onEnter.AddUnownedListener([this] { engine::Destroy(shop->gameObject()); });
  car->SetPosition(InShop(0, 0));
  Step();
  button->button->onClick().Invoke();
  Step();
  // The coordinator's reference reads as empty once the shop is gone, where a raw pointer would
  // still look set.
  EXPECT_FALSE(coordinator->carShopBlip);
  // Entering hid the canvases and the place can no longer bring them back, so this resets them;
  // the final checks then show whether a later press entered again.
  coordinator->Enter(false);
  // The shared button's action belonged to the place and went with it: pressing it again
  // enters nothing (entering would hide the interface).
  shop = nullptr;
  // Neither press may reach the destroyed place. A surviving enter action would hide both canvases
  // and fail the checks below.
  button->button->onClick().Invoke();
  exit->onClick().Invoke();
  Step();
  EXPECT_TRUE(gameplayCanvas->activeSelf());
  EXPECT_TRUE(actionCanvas->activeSelf());
}

TEST_F(BlipsTest, IsTheScenesSingleInstanceAndKnowsTheCarShop) {
  EXPECT_EQ(BlipsBehaviour::instance(), coordinator);
  EXPECT_EQ(coordinator->carShopBlip.Get(), shop);
}

using BillBoardTest = testing_support::EngineTest;

TEST_F(BillBoardTest, IconsTurnTheirForwardAxisToTheMinimapCamera) {
  engine::GameObject& camera = engine::GameObject::Create("MinimapCamera");
  camera.transform().SetPosition({30, 400, -20});
  auto& billboards = engine::GameObject::Create("Icons").AddComponent<game::BillBoardIcones>();
  billboards.cameraMinimapa = camera.transform();
  // The positions lie on different sides of the camera, so one fixed rotation could not satisfy
  // them all.
  for (const Vector3 at : {Vector3{0, 0, 0}, Vector3{-300, 5, 250}, Vector3{500, 0, -700}}) {
    engine::GameObject& icon = engine::GameObject::Create("Icon");
    icon.transform().SetPosition(at);
    billboards.icones.emplace_back(icon.transform());
  }
  Step();
  // The first round checks the camera's starting place, the second the place it has moved to.
  for (int round = 0; round < 2; ++round) {
    for (const engine::Ref<engine::Transform>& icon : billboards.icones) {
      const Vector3 towards = (camera.transform().position() - icon->position()).normalized();
      // Both vectors have unit length, so the dot product is 1 only when they point the same way;
      // an icon facing away would give -1. The tolerance allows about 0.8°.
      EXPECT_NEAR(Vector3::Dot(icon->forward(), towards), 1.0F, 1e-4F);
    }
    // The camera follows the car: the icons follow the camera on the next frame.
    camera.transform().SetPosition({-200, 350, 100});
    Step();
  }
}

}  // namespace
