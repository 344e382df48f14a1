/*
 * Pairs each scene name with the function that builds it and hands the pairs to the scene manager.
 * The builders are only passed on here, not run. Scenes are asked for by these names, as the
 * rendering benchmark does with "TestDrive", so a renamed entry needs its callers changed too.
 */
#include "content/BuildList.h"

#include "content/scenes/CarLineupScene.h"
#include "content/scenes/CityScene.h"
#include "content/scenes/GameplayScene.h"
#include "content/scenes/LanguageTestScene.h"
#include "content/scenes/MapTestScene.h"
#include "content/scenes/MenuScene.h"
#include "content/scenes/PaintPanel.h"
#include "content/scenes/RoomTestScene.h"
#include "content/scenes/RouteTestScene.h"
#include "content/scenes/TestDriveScene.h"
#include "engine/core/SceneManager.h"

namespace content {

void RegisterBuildList() {
  // The order of these calls is the build order, so a new scene belongs after Menu.
  engine::SceneManager::AddToBuild("Menu", BuildMenuScene);
  engine::SceneManager::AddToBuild("Gameplay", BuildGameplayScene);
  engine::SceneManager::AddToBuild("TestDrive", BuildTestDriveScene);
  engine::SceneManager::AddToBuild("LanguageTest", BuildLanguageTestScene);
  engine::SceneManager::AddToBuild("CarLineup", BuildCarLineupScene);
  engine::SceneManager::AddToBuild("PaintShop", BuildPaintShopScene);
  engine::SceneManager::AddToBuild("RouteTest", BuildRouteTestScene);
  engine::SceneManager::AddToBuild("MapTest", BuildMapTestScene);
  engine::SceneManager::AddToBuild("FullMapTest", BuildFullMapTestScene);
  engine::SceneManager::AddToBuild("City", BuildCityScene);
  engine::SceneManager::AddToBuild("CityOverview", BuildCityOverviewScene);
  engine::SceneManager::AddToBuild("CityDemo", BuildCityDemoScene);
  engine::SceneManager::AddToBuild("RoomTest", BuildRoomTestScene);
}

}  // namespace content
