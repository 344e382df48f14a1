/*
 * Plays the Gameplay scene through scripted input and checks that clicking the full map sets the
 * GPS destination. One test runs as a single long session: the spawner's route, a tap on a road
 * point, a drag and an outside tap that must change nothing, then a tap on the car shop's pin. The
 * stages share one scene, one GPS and one chosen destination, so each relies on the state left by
 * the stage before. World points become click positions through the map picture's own transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/BuildList.h"
#include "content/city/CityStreets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/core/math/Vector3.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/GPS.h"
#include "game/navigation/GpsDestination.h"
#include "game/navigation/InteractiveMap.h"
#include "game/navigation/MapButton.h"
#include "game/navigation/MinimapNodes.h"
#include "game/ui/DestinationHud.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// The drive with the full map open, clicked as a player clicks it.
class MapDestinationTest : public testing_support::EngineTest {
 protected:
  // Input, save, files and the spawn point are static state that outlives a fixture, so they are
  // put back before the scenes are registered; otherwise an earlier test's leftovers would shape
  // this drive.
  MapDestinationTest() {
    kit::InputModel::Reset();
    game::Save::ResetForTests();
    game::Files::ResetForTests();
    game::SceneProps::spawnPoint = 0;
    content::RegisterBuildList();
  }
  ~MapDestinationTest() override {
    kit::InputModel::Reset();
    game::Files::ResetForTests();
    game::Save::ResetForTests();
  }

  template <class Done>
  bool StepUntil(Done done, double seconds) {
    // Counts a sixtieth of a second per Step, so a limit of 8.0 allows about 480 steps.
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
      if (done()) return true;
      Step();
    }
    // The last Step may have met the condition after the loop's own check, so it is asked once
    // more.
    return done();
  }

  // The first active object named `name` with a T.
  template <class T>
  static T* Named(const std::string& name) {
    for (T* t : engine::FindObjectsOfType<T>()) {
      if (t->gameObject().name == name) return t;
    }
    return nullptr;
  }

  // The pointer moves one frame before the click, so the press finds it already in place, and two
  // more frames run before the caller looks at the result.
  void Tap(Vector2 screen) {
    keys.SetMousePosition(screen);
    Step();
    keys.ClickMouseButton(0);
    Step(2);
  }

  engine::ScriptedInputBackend& keys = engine::Input::Script();
};

// The waypoint nearest `at`, by a plain scan of the GPS's nodes.
Vector3 NearestNode(const game::GPS& gps, Vector3 at) {
  // Starts from the first node, so the list must not be empty; at equal distances the earlier node
  // stays.
  Vector3 best = gps.pontos.front().posicao;
  for (const game::Ponto& node : gps.pontos) {
    if ((node.posicao - at).sqrMagnitude() < (best - at).sqrMagnitude()) best = node.posicao;
  }
  return best;
}

TEST_F(MapDestinationTest, ATapOnTheFullMapRoutesThereAndTheHudNamesIt) {
  engine::Prefs::SetInt("TutorialSeen", 1);
  engine().LoadFirstScene("Gameplay");
  auto* gps = engine::FindObjectOfType<game::GPS>();
  ASSERT_NE(gps, nullptr);
  ASSERT_TRUE(StepUntil([gps] { return gps->gpsAtivado; }, 8.0)) << "the spawner's route";
  auto* chosen = engine::FindObjectOfType<game::GpsDestination>();
  ASSERT_NE(chosen, nullptr);
  engine::Text* name = Named<engine::Text>("Name");
  engine::Text* distance = Named<engine::Text>("Distance");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(distance, nullptr);
  EXPECT_FALSE(name->text().empty()) << "the spawner's goal is named by its street";

  keys.TapKey(engine::KeyCode::kM);
  Step(2);
  auto* map = engine::FindObjectOfType<game::InteractiveMap>();
  ASSERT_NE(map, nullptr);
  Step(240);  // settled at its resting zoom
  auto& picture = static_cast<engine::RectTransform&>(map->transform());
  // A point 600 m east and 300 m south of the middle, where the picture shows it (512 map
  // units from its centre to its edge at 1024 m).
  const Vector3 wanted{600.0F, 0.0F, -300.0F};
  // World x and z become the picture's local x and y at half scale, so {600, 0, -300} is local
  // (300, -150) before LocalToWorld applies the map's current place and zoom.
  const auto screenOf = [&picture](Vector3 world) {
    const Vector3 p = picture.LocalToWorld({world.x * 0.5F, world.z * 0.5F, 0.0F});
    return Vector2{p.x, p.y};
  };
  Tap(screenOf(wanted));
  const Vector3 node = NearestNode(*gps, wanted);
  // Choosing a point has to move the one GpsDestination found at the start, not replace it, so its
  // transform must be the GPS's target.
  ASSERT_EQ(gps->destinoT.Get(), &chosen->transform());
  EXPECT_NEAR((chosen->transform().position() - node).magnitude(), 0.0F, 1e-3F)
      << "snapped to the nearest road waypoint";
  EXPECT_GT(gps->route.size(), 1U);
  EXPECT_EQ(chosen->name, chosen->nameAt(node));
  EXPECT_NE(chosen->name.find("Rua"), std::string::npos) << chosen->name;
  // Both maps' pins went to it, on a GPS that stayed on.
  auto* fullNodes = Named<game::MinimapNodes>("FullMapNodes");
  ASSERT_NE(fullNodes, nullptr);
  const Vector3 pin = fullNodes->marker->transform().localPosition();
  // The pin counts from the map's corner: -1024 m gives 0, the middle 512 and 1024 m gives 1024,
  // so a node at x = 600 would sit at 812.
  EXPECT_NEAR(pin.x, (node.x / 1024.0F + 1.0F) * 512.0F, 0.5F);
  EXPECT_NEAR(pin.y, (node.z / 1024.0F + 1.0F) * 512.0F, 0.5F);
  Step(2);
  EXPECT_EQ(name->text(), chosen->name);
  const Vector3 car = game::TargetManager::instance()->target->transform().position();
  // The label is compared with the straight-line distance on the ground, not the length of the
  // route, and goes through the HUD's own formatter so that the rounding agrees.
  const float metres = std::hypot(node.x - car.x, node.z - car.z);
  EXPECT_EQ(distance->text(), game::DestinationHud::FormatDistance(metres));

  // A drag pans the map and chooses nothing; a tap beside the picture neither.
  const Vector2 from = screenOf({-200.0F, 0.0F, 200.0F});
  keys.SetMousePosition(from);
  Step();
  keys.PressMouseButton(0);
  Step();
  // Six moves of 25 carry the pointer 150 to the right, with a frame for each, so the map sees a
  // gradual drag.
  for (int i = 1; i <= 6; ++i) {
    keys.SetMousePosition(from + Vector2{25.0F * static_cast<float>(i), 0.0F});
    Step();
  }
  keys.ReleaseMouseButton(0);
  Step(2);
  Tap({2.0F, 300.0F});
  EXPECT_EQ(gps->destinoT.Get(), &chosen->transform());
  EXPECT_NEAR((chosen->transform().position() - node).magnitude(), 0.0F, 1e-3F);

  // The car shop's pin routes to the shop under its own name.
  Step(240);
  auto* shopPin = Named<game::MapButton>("CarShopPin");
  ASSERT_NE(shopPin, nullptr);
  // The pin's position is read only now, because the drag has moved the map since the last tap.
  const Vector3 at = static_cast<engine::RectTransform&>(shopPin->transform()).LocalToWorld({});
  Tap({at.x, at.y});
  EXPECT_EQ(chosen->name, "Loja de carros");
  Step(2);
  EXPECT_EQ(name->text(), "Loja de carros");
  // Read at the end, so an error logged at any stage fails the test even if it upset no other
  // check.
  for (const engine::LogEntry& e : log().Entries())
    EXPECT_NE(e.level, engine::LogLevel::kError) << e.text;
}

}  // namespace
