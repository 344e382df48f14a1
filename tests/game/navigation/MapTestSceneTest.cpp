/*
 * Loads whole map scenes by name and runs them for seconds of game time, checking that their parts
 * are wired to each other. One scene is followed from the first frame, through the route and the
 * minimap, to the shop button the car's arrival brings up; the other is watched while the full map
 * eases to its resting zoom. Objects are found through their instances or by type, so a scene must
 * be loaded and stepped before anything is looked up.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/BuildList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLineRenderer.h"
#include "game/navigation/BlipInteractionButton.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/navigation/GPS.h"
#include "game/navigation/InteractiveMap.h"
#include "game/navigation/MinimapController.h"
#include "tests/support/EngineFixture.h"

namespace {

// The map test scenes as a player sees them: wired so the route, the pins and the places work.
class MapTestSceneTest : public testing_support::EngineTest {
 protected:
  // The screen size is set before the scene loads, since the expected pixel positions depend on
  // it. The build list comes before the scene is asked for by name.
  void Load(const char* name) {
    engine::Platform::screen().width = 1920;
    engine::Platform::screen().height = 1080;
    content::RegisterBuildList();
    engine().LoadFirstScene(name);
    Step();
  }
};

TEST_F(MapTestSceneTest, TheCarDrivesIntoTheShopWithTheRouteOnTheMinimap) {
  Load("MapTest");
  auto* minimap = game::MinimapController::instance();
  ASSERT_NE(minimap, nullptr);
  ASSERT_TRUE(minimap->iconsRect);
  // Three places' pins and the destination flag.
  EXPECT_EQ(minimap->iconsRect->childCount(), 4);
  auto* blips = game::BlipsBehaviour::instance();
  ASSERT_NE(blips, nullptr);
  ASSERT_TRUE(blips->carShopBlip);
  StepSeconds(1.0);
  auto* gps = engine::FindObjectOfType<game::GPS>();
  ASSERT_NE(gps, nullptr);
  EXPECT_TRUE(gps->gpsAtivado);
  auto* line = engine::FindObjectOfType<engine::UiLineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_GE(line->points().size(), 2U);
  // The car's point of the map sits at the minimap window's centre, (40 + 200, 40 + 200).
  const engine::RectTransform& map = *minimap->map;
  // mapPos2D and the pivot are both fractions of the map, so their difference times 1024 is an
  // offset in map pixels: 0.75 with a pivot at 0.5 would give 256.
  const engine::Vector3 carOnMap =
      map.LocalToWorld({(minimap->mapPos2D.x - map.pivot().x) * 1024,
                        (minimap->mapPos2D.y - map.pivot().y) * 1024, 0});
  EXPECT_NEAR(carOnMap.x, 240.0F, 0.5F);
  EXPECT_NEAR(carOnMap.y, 240.0F, 0.5F);

  game::BlipInteractionButton& button = *blips->interactionButton;
  EXPECT_FALSE(button.gameObject().activeSelf());
  StepSeconds(11.0);  // up the street into the shop's zone
  ASSERT_TRUE(button.gameObject().activeSelf());
  EXPECT_EQ(button.title->text(), "Loja de carros");
  // Invokes the click handlers directly, without a pointer event; entering the shop then hides
  // both canvases.
  button.button->onClick().Invoke();
  EXPECT_FALSE(blips->gameplayCanvas->activeSelf());
  EXPECT_FALSE(blips->actionCanvas->activeSelf());
}

TEST_F(MapTestSceneTest, TheFullMapOpensZoomedInAndSettles) {
  Load("FullMapTest");
  auto* map = engine::FindObjectOfType<game::InteractiveMap>();
  ASSERT_NE(map, nullptr);
  // Loading has already run a frame, so the zoom has begun to ease down from 2. At 5 per second
  // that frame takes off 0.7 × 5 ÷ 60, leaving about 1.94.
  EXPECT_GT(map->transform().localScale().x, 1.9F);
  StepSeconds(3.0);
  EXPECT_NEAR(map->transform().localScale().x, 1.3F, 0.01F);
  EXPECT_GE(engine::FindObjectOfType<engine::UiLineRenderer>()->points().size(), 2U);
}

}  // namespace
