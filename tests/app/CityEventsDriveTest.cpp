/*
 * Loads the Gameplay scene in the engine fixture and checks the minimap's centring, the map pins
 * and objects of the city events, and the start of the race. Both tests take the player's car from
 * StartDrive; the race test then places it on the race's marker with Put instead of driving there.
 * The fixture resets input, save and file state before and after each test, so that neither test
 * sees what another left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/BuildList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/RectTransform.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/events/CheckpointRace.h"
#include "game/events/CityEvents.h"
#include "game/events/DeliveryRun.h"
#include "game/events/DriftZone.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/GPS.h"
#include "game/navigation/MapButton.h"
#include "game/navigation/MinimapController.h"
#include "kit/CarController.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;

// The city drive with its events, started on its own as `corvantel --scene Gameplay` does.
class CityEventsDriveTest : public testing_support::EngineTest {
 protected:
  // Has to run before StartDrive, which loads a scene by name and expects the build list, spawn
  // point and tutorial pref to be in place.
  CityEventsDriveTest() {
    kit::InputModel::Reset();
    game::Save::ResetForTests();
    game::Files::ResetForTests();
    game::SceneProps::spawnPoint = 0;
    content::RegisterBuildList();
    engine::Prefs::SetInt("TutorialSeen", 1);
  }
  // The spawn point is not put back here; the constructor sets it again for each test of this
  // fixture.
  ~CityEventsDriveTest() override {
    kit::InputModel::Reset();
    game::Files::ResetForTests();
    game::Save::ResetForTests();
  }
  // Null when there is no target manager or its target is not a CarController, so callers assert
  // on the result before using it.
  kit::CarController* StartDrive() {
    engine().LoadFirstScene("Gameplay");
    Step(2);
    auto* manager = game::TargetManager::instance();
    return manager != nullptr ? dynamic_cast<kit::CarController*>(manager->target.Get()) : nullptr;
  }
  // Lifts the car half a unit above the marker, so y = 2 becomes 2.5, and takes over its rotation.
  // The one frame stepped here lets the game react to the new place.
  void Put(kit::CarController& car, const engine::Transform& at) {
    car.transform().SetPositionAndRotation(at.position() + Vector3{0.0F, 0.5F, 0.0F},
                                           at.rotation());
    Step();
  }
};

TEST_F(CityEventsDriveTest, TheMinimapCentresOnTheCarsOwnPointOfTheMap) {
  kit::CarController* car = StartDrive();
  ASSERT_NE(car, nullptr);
  Step();
  const game::MinimapController* minimap = game::MinimapController::instance();
  ASSERT_NE(minimap, nullptr);
  // The map picture spans ±scale on x and z; the car's point of it is where it is pivoted.
  const Vector3 p = car->transform().position();
  // With a scale of 500, x = 250 gives (0.5 + 1) * 0.5 = 0.75, and the edges -500 and 500 give 0
  // and 1. The map's y comes from the world's z.
  EXPECT_NEAR(minimap->mapPos2D.x, (p.x / minimap->scale + 1.0F) * 0.5F, 1e-4F);
  EXPECT_NEAR(minimap->mapPos2D.y, (p.z / minimap->scale + 1.0F) * 0.5F, 1e-4F);
}

TEST_F(CityEventsDriveTest, EachEventHasItsBlipsAndTheRaceStartsWhenTheCarDrivesIn) {
  kit::CarController* car = StartDrive();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(game::CityEvents::instance(), nullptr);
  // Their pins on the full map (shut until the player opens it).
  std::vector<std::string> pins;
  for (const game::MapButton* button : engine::FindObjectsOfType<game::MapButton>(true)) {
    pins.push_back(button->gameObject().name);
  }
  for (const char* pin : {"DriftZonePin", "RacePin", "DeliveryPin"}) {
    EXPECT_NE(std::find(pins.begin(), pins.end(), pin), pins.end()) << pin;
  }
  auto* race = engine::FindObjectOfType<game::CheckpointRace>();
  ASSERT_NE(race, nullptr);
  ASSERT_NE(engine::FindObjectOfType<game::DriftZone>(), nullptr);
  ASSERT_NE(engine::FindObjectOfType<game::DeliveryRun>(), nullptr);
  // The minimap's icons: the three events' beside the places'.
  const game::MinimapController* minimap = game::MinimapController::instance();
  ASSERT_NE(minimap, nullptr);
  // Five is a lower bound, three events and at least two places, so adding places does not break
  // the test.
  EXPECT_GE(minimap->iconsRect->childCount(), 5);

  Put(*car, race->transform());
  // The single frame inside Put must be enough to start the race. The checks below only make sense
  // for a running race, hence the assert.
  ASSERT_EQ(race->state(), game::EventState::kRunning);
  const game::GPS* gps = engine::FindObjectOfType<game::GPS>();
  ASSERT_NE(gps, nullptr);
  EXPECT_TRUE(gps->gpsAtivado);
  EXPECT_GE(race->gates.size(), 3U);
  Step();
  EXPECT_NE(engine::FindGameObject("RaceGate"), nullptr);
  // This race is run without the police.
  EXPECT_TRUE(engine::FindObjectsOfType<game::PursuitAIControl>().empty());
}

}  // namespace
