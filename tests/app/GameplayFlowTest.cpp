#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/BuildList.h"
#include "content/city/CityLayout.h"
#include "content/gameplay/TouchControls.h"
#include "content/scenes/CityScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/flow/LoadingScreen.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/TargetManager.h"
#include "game/gameplay/TutorialController.h"
#include "game/navigation/BlipInteractionButton.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/GPS.h"
#include "game/navigation/InteractiveMap.h"
#include "game/navigation/MinimapController.h"
#include "game/store/Aviso.h"
#include "game/store/InGameStoreUI.h"
#include "kit/CarController.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::KeyCode;

class GameplayFlowTest : public testing_support::EngineTest {
 protected:
  GameplayFlowTest() {
    kit::InputModel::Reset();
    game::Save::ResetForTests();
    game::Files::ResetForTests();
    game::SceneProps::spawnPoint = 0;
    content::RegisterBuildList();
  }
  ~GameplayFlowTest() override {
    kit::InputModel::Reset();
    game::Files::ResetForTests();
    game::Save::ResetForTests();
    game::SceneProps::spawnPoint = 0;
  }

  static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }

  // Steps until `done` holds, at most `seconds` of simulated time; true when it held.
  template <class Done>
  bool StepUntil(Done done, double seconds) {
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // The first object named `name` that carries a T.
  template <class T>
  static engine::GameObject* Named(const std::string& name) {
    for (T* t : engine::FindObjectsOfType<T>(true)) {
      if (t->gameObject().name == name) return &t->gameObject();
    }
    return nullptr;
  }

  // Every error or exception line logged so far, one a line.
  std::string Errors() {
    std::string errors;
    for (const engine::LogEntry& e : log().Entries()) {
      if (e.level == engine::LogLevel::kError || e.level == engine::LogLevel::kException)
        errors += e.text + "\n";
    }
    return errors;
  }

  engine::ScriptedInputBackend& keys = engine::Input::Script();
};

// Full throttle down the street with a handbrake slide every few seconds: the slides score,
// and each run is banked 5 s later or when the car hits something.
void DriveAndSlide(engine::ScriptedInputBackend& keys, double t) {
  const double phase = t - 8.0 * static_cast<int>(t / 8.0);
  keys.PressKey(KeyCode::kW);
  if (phase > 5.0 && phase < 6.6) {
    keys.PressKey(KeyCode::kSpace);
    keys.PressKey(static_cast<int>(t / 8.0) % 2 == 0 ? KeyCode::kD : KeyCode::kA);
  } else {
    keys.ReleaseKey(KeyCode::kSpace);
    keys.ReleaseKey(KeyCode::kD);
    keys.ReleaseKey(KeyCode::kA);
  }
}

TEST_F(GameplayFlowTest, MenuToCityAndBackBanksTheCoinsOfTheDrive) {
  engine().LoadFirstScene("Menu");
  Step(90);
  const int coinsBefore = game::Save::coins();
  auto* loading = engine::FindObjectOfType<game::LoadingScreen>();
  ASSERT_NE(loading, nullptr);
  loading->LoadGameplay("Gameplay");
  ASSERT_TRUE(StepUntil(
      [] { return ActiveScene() == "Gameplay" && Named<kit::CarController>("PlayerCar"); }, 20.0));

  // The city as the scene put it together.
  auto* manager = game::TargetManager::instance();
  ASSERT_NE(manager, nullptr);
  auto* player = dynamic_cast<kit::CarController*>(manager->target.Get());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->gameObject().name, "PlayerCar");
  EXPECT_EQ(Mavren::CarCamera::carTarget.Get(), manager->target.Get());
  EXPECT_EQ(game::MinimapController::instance()->target.Get(), &player->transform());
  auto* sensor = player->gameObject().GetComponentInChildren<engine::MeshCollider>(true);
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(sensor->gameObject().layer(), game::TargetManager::kPlayerLayer);
  EXPECT_GE(engine::FindObjectsOfType<game::PursuitAIControl>().size(), 6U);
  const content::CityLayout city = content::CityLayout::Generate(content::kCitySeed);
  const auto* gps = engine::FindObjectOfType<game::GPS>();
  ASSERT_NE(gps, nullptr);
  EXPECT_EQ(gps->points.size(), city.waypoints.size());
  EXPECT_NEAR(
      engine::Vector3::Distance(player->transform().position(), city.spawnPoints.front().position),
      0.0F, 1.0F);
  // The first drive shows the tutorial and remembers it.
  EXPECT_NE(engine::FindObjectOfType<game::TutorialController>(), nullptr);
  EXPECT_TRUE(engine::Prefs::HasKey("TutorialSeen"));
  EXPECT_NE(Named<game::BlipPoint>("CarShop"), nullptr);
  EXPECT_NE(Named<game::BlipPoint>("Garage"), nullptr);

  const double start = engine::Time::timeAsDouble();
  for (double t = 0.0; t < 60.0; t += 1.0 / 60.0) {
    DriveAndSlide(keys, t);
    Step();
  }
  for (const KeyCode key : {KeyCode::kW, KeyCode::kSpace, KeyCode::kA, KeyCode::kD})
    keys.ReleaseKey(key);
  EXPECT_GE(engine::Time::timeAsDouble() - start, 59.9);
  EXPECT_TRUE(gps->gpsAtivado || log().Contains("Ligar GPS")) << "the route 5 s after spawning";
  // Let the last run end and its coins count up before leaving.
  Step(60 * 8);
  const int coinsEarned = game::Save::coins() - coinsBefore;
  EXPECT_GT(coinsEarned, 0) << "slides and speed pay coins";

  auto* pause = engine::FindObjectOfType<game::PauseUI>(true);
  ASSERT_NE(pause, nullptr);
  pause->Pause();
  Step(60);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0F);
  pause->GoToMenu();
  ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }, 20.0));
  Step(120);
  // The cover that carried the drive is gone; the menu has its own again.
  EXPECT_EQ(engine::FindObjectsOfType<game::LoadingScreen>(true).size(), 1U);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F);
  // The menu's save component has reloaded the files: the coins are on disk.
  EXPECT_EQ(game::Save::coins(), coinsBefore + coinsEarned);

  // And they survive a fresh start of the game.
  game::Save::ResetForTests();
  game::Files::ResetForTests();
  Restart();
  content::RegisterBuildList();
  engine().LoadFirstScene("Menu");
  Step(90);
  EXPECT_EQ(game::Save::coins(), coinsBefore + coinsEarned);
  EXPECT_EQ(Errors(), "");
}

// The places on their own: driving into the car shop's zone offers its button, which opens the
// in-game store at the shop's stand with its camera; its exit leaves and gives the driving
// interface back. The garage shows the saved garage.
TEST_F(GameplayFlowTest, TheCarShopAndTheGarageOpenFromTheirButtonsAndExitBack) {
  engine().LoadFirstScene("Gameplay");
  ASSERT_TRUE(StepUntil([] { return Named<kit::CarController>("PlayerCar") != nullptr; }, 5.0));
  auto* player = game::TargetManager::instance()->target.Get();
  auto* shop = Named<game::BlipPoint>("CarShop")->GetComponent<game::BlipPoint>();
  auto* store = engine::FindObjectOfType<game::InGameStoreUI>(true);
  ASSERT_NE(store, nullptr);
  engine::GameObject* hud = Named<engine::Canvas>("Hud");
  engine::GameObject* button = Named<game::BlipInteractionButton>("InteractionButton");
  engine::GameObject* shopCamera = Named<engine::Camera>("ShopCamera");
  ASSERT_TRUE(hud && button && shopCamera);
  EXPECT_FALSE(button->activeSelf());

  player->transform().SetPosition(shop->transform().position() + engine::Vector3{0.0F, 0.3F, 0.0F});
  Step(3);
  ASSERT_TRUE(button->activeSelf()) << "the shop's button is offered at its gate";
  button->GetComponent<engine::Button>()->onClick().Invoke();
  Step(2);
  EXPECT_TRUE(store->gameObject().activeSelf());
  ASSERT_TRUE(store->spawnPoint());
  EXPECT_EQ(store->spawnPoint()->gameObject().name, "ShopStand");
  ASSERT_TRUE(store->currentCar);
  EXPECT_LT(engine::Vector3::Distance(store->currentCar->transform().position(),
                                      store->spawnPoint()->position()),
            1.0F);
  EXPECT_TRUE(shopCamera->activeSelf());
  EXPECT_FALSE(hud->activeSelf());
  // Buying the second car through the store's confirmation popup.
  store->ChooseCar(true);
  Step();
  EXPECT_EQ(store->currentIndex, 1);
  const int coins = game::Save::coins();
  const int price = store->database->cars.at(1).price;
  const std::size_t owned = game::Save::cars().size();
  store->Comprar();
  Step(30);
  auto* aviso = engine::FindObjectOfType<game::Aviso>();
  ASSERT_NE(aviso, nullptr) << "the confirmation shows";
  aviso->OK();
  Step(30);
  EXPECT_EQ(game::Save::coins(), coins - price);
  ASSERT_EQ(game::Save::cars().size(), owned + 1);
  EXPECT_EQ(game::Save::cars().back().storeIndex, 1);

  // The exit button is the shop's own.
  ASSERT_TRUE(shop->actionExit);
  shop->actionExit->onClick().Invoke();
  Step(2);
  EXPECT_FALSE(store->gameObject().activeSelf());
  EXPECT_FALSE(shopCamera->activeSelf());
  EXPECT_TRUE(hud->activeSelf());

  auto* garage = Named<game::BlipPoint>("Garage")->GetComponent<game::BlipPoint>();
  player->transform().SetPosition(garage->transform().position() +
                                  engine::Vector3{0.0F, 0.3F, 0.0F});
  Step(3);
  ASSERT_TRUE(button->activeSelf());
  button->GetComponent<engine::Button>()->onClick().Invoke();
  Step();
  engine::GameObject* garageScreen = Named<engine::Canvas>("GarageCanvas");
  ASSERT_NE(garageScreen, nullptr);
  EXPECT_TRUE(garageScreen->activeSelf());
  const engine::GameObject* list = Named<engine::Text>("Cars");
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list->GetComponent<engine::Text>()->text().find("Seus carros"), std::string::npos);
  garage->actionExit->onClick().Invoke();
  Step();
  EXPECT_FALSE(garageScreen->activeSelf());
  EXPECT_EQ(Errors(), "");
}

// The mouse (a finger on a phone) drags the chase camera round; on the full map it moves the map
// and its wheel zooms; M and Esc open and close the map.
TEST_F(GameplayFlowTest, DragTurnsTheChaseCameraAndMovesTheFullMap) {
  engine::Prefs::SetInt("TutorialSeen", 1);  // a returning player: nothing over the drive
  engine().LoadFirstScene("Gameplay");
  ASSERT_TRUE(StepUntil([] { return Named<kit::CarController>("PlayerCar") != nullptr; }, 5.0));
  auto* chase = engine::FindObjectOfType<Mavren::CarCamera>();
  ASSERT_NE(chase, nullptr);
  keys.SetMousePosition({640.0F, 360.0F});
  Step();
  keys.PressMouseButton(0);
  Step();
  for (int i = 1; i <= 5; ++i) {
    keys.SetMousePosition({640.0F + 30.0F * static_cast<float>(i), 360.0F});
    Step();
  }
  EXPECT_GT(std::abs(chase->dragAmount.y), 1.0F) << "a sideways drag turns the camera";
  keys.ReleaseMouseButton(0);
  Step();

  engine::GameObject* map = Named<engine::Canvas>("FullMapCanvas");
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(map->activeSelf());
  keys.TapKey(KeyCode::kM);
  Step(2);
  ASSERT_TRUE(map->activeSelf());
  auto* interactive = engine::FindObjectOfType<game::InteractiveMap>();
  ASSERT_NE(interactive, nullptr);
  Step(60);
  const engine::Vector3 before = interactive->pos;
  const float scale = interactive->size.x;
  keys.PressMouseButton(0);
  Step();
  for (int i = 1; i <= 5; ++i) {
    keys.SetMousePosition({640.0F - 20.0F * static_cast<float>(i), 360.0F + 10.0F * i});
    Step();
  }
  keys.ReleaseMouseButton(0);
  EXPECT_NE(interactive->pos.x, before.x) << "the drag moves the map";
  keys.Scroll({0.0F, 1.0F});
  Step(2);
  EXPECT_NE(interactive->size.x, scale) << "the wheel zooms";
  keys.TapKey(KeyCode::kEscape);
  Step(2);
  EXPECT_FALSE(map->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F) << "Esc closed the map, it did not pause";

  // A thumb on the throttle drives and shows the pads; it does not turn the camera.
  const float yaw = chase->dragAmount.y;
  auto* touch = engine::FindObjectOfType<content::TouchControls>();
  ASSERT_NE(touch, nullptr);
  engine::GameObject* pads = touch->pads.Get();
  ASSERT_NE(pads, nullptr);
  EXPECT_FALSE(pads->activeSelf());
  keys.TouchDown(1, {1240.0F, 60.0F});  // bottom right, pixels from the bottom left
  Step();
  for (int i = 0; i < 120; ++i) {
    // Sliding about on the pedal, as thumbs do.
    keys.TouchMove(1, {1140.0F + static_cast<float>(i), 60.0F + 0.5F * static_cast<float>(i)});
    Step();
  }
  EXPECT_TRUE(pads->activeSelf());
  auto* car = dynamic_cast<kit::CarController*>(game::TargetManager::instance()->target.Get());
  EXPECT_GT(car->speedPerHour(), 5.0F);
  EXPECT_LE(std::abs(chase->dragAmount.y), std::abs(yaw) + 1e-3F) << "no camera turn";
  keys.TouchUp(1);
  Step();
  EXPECT_EQ(Errors(), "");
}

// A returning player is not shown the tutorial again.
TEST_F(GameplayFlowTest, TheTutorialShowsOnTheFirstDriveOnly) {
  engine().LoadFirstScene("Gameplay");
  Step();
  EXPECT_NE(engine::FindObjectOfType<game::TutorialController>(), nullptr);
  engine::SceneManager::LoadScene("Gameplay");
  Step(3);
  EXPECT_EQ(engine::FindObjectOfType<game::TutorialController>(true), nullptr);
}

}  // namespace
