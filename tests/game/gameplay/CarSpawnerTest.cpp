/*
 * Tests how the player's car comes into the scene: the stored selection picks a model from the
 * catalogue, the chosen spawn point places it, the target manager learns of it, and five seconds
 * later the GPS is given a route. The fixture prepares the catalogue, the spawns, the manager and
 * the GPS, and Spawn() wires them into a new spawner and steps one frame so that it starts. The
 * selection and the spawn point are global state, so anything a test needs from them must be set
 * before Spawn().
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/core/math/Quaternion.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/CarSpawner.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/GPS.h"
#include "game/store/GameStoreScriptable.h"
#include "kit/CarController.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;

engine::Prefab Model(const std::string& name, bool drivable) {
  // The factory runs later, when the spawner makes the car, so it keeps its own copies of the name
  // and the flag.
  return engine::Prefab{name, [name, drivable](engine::Transform* parent) -> engine::GameObject& {
                          engine::GameObject& car = engine::GameObject::Create(name, parent);
                          if (drivable) car.AddComponent<kit::CarController>();
                          return car;
                        }};
}

class CarSpawnerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    auto catalog = std::make_shared<game::GameStoreScriptable>();
    catalog->cars.resize(3);
    catalog->cars[0].model = Model("Starter", true);
    catalog->cars[1].model = Model("Coupe", true);
    catalog->cars[2].model = Model("Statue", false);
    store = catalog;
    manager = &engine::GameObject::Create("Targets").AddComponent<game::TargetManager>();
    gps = &engine::GameObject::Create("GPS").AddComponent<game::GPS>();
    gps->points = {{{1}, {0, 0, 0}, 0}, {{}, {0, 0, 200}, 0}};
    for (int i = 0; i < 3; ++i) {
      engine::GameObject& spawn = engine::GameObject::Create("Spawn " + std::to_string(i));
      // Spawn 1 stands near the second GPS point at z = 200, the others at z = 0. The yaw grows by
      // 30 degrees per spawn, so spawn 2 is recognised by its 60.
      spawn.transform().SetPosition({static_cast<float>(i) * 3.0F, 0.5F, i == 1 ? 200.0F : 0.0F});
      spawn.transform().SetRotation(
          engine::Quaternion::Euler({0, 30.0F * static_cast<float>(i), 0}));
      spawns.emplace_back(spawn.transform());
    }
    // Not the default 0, so a spawner that ignored the choice would put the car in the wrong
    // place.
    game::SceneProps::spawnPoint = 2;
  }
  void TearDown() override {
    // The value is static and would otherwise carry over into the next test.
    game::SceneProps::spawnPoint = 0;
    EngineTest::TearDown();
  }
  game::CarSpawner& Spawn() {
    auto& spawner = engine::GameObject::Create("Spawner").AddComponent<game::CarSpawner>();
    // All fields are filled before the step, because the spawner uses them when it starts.
    spawner.store = store;
    spawner.manager = *manager;
    spawner.spawns = spawns;
    spawner.gps = *gps;
    Step();  // the spawner starts
    return spawner;
  }

  std::shared_ptr<const game::GameStoreScriptable> store;
  game::TargetManager* manager = nullptr;
  game::GPS* gps = nullptr;
  std::vector<engine::Ref<engine::Transform>> spawns;
};

TEST_F(CarSpawnerTest, SpawnsTheSelectedCarAtTheChosenSpawnPoint) {
  struct Case {
    const char* name;
    bool stored;
    int selected;
    std::string car;
    bool warned;
  };
  // An index outside 0 to 2 falls back to car 0 with a warning. With nothing stored car 0 is used
  // too, but silently.
  const std::vector<Case> cases = {
      {"nothing stored", false, 0, "Starter", false},
      {"car 1", true, 1, "Coupe", false},
      {"past the catalogue", true, 7, "Starter", true},
      {"negative", true, -1, "Starter", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Prefs::DeleteAll();
    if (c.stored) engine::Prefs::SetInt("SelectedCar", c.selected);
    log().Clear();
    game::CarSpawner& spawner = Spawn();
    kit::CarController* car = spawner.controller.Get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), c.car);
    EXPECT_EQ(car->transform().position(), spawns[2]->position());
    EXPECT_NEAR(car->transform().eulerAngles().y, 60.0F, 1e-3F);
    EXPECT_EQ(manager->target.Get(), car);
    EXPECT_EQ(car->gameObject().layer(), 3);
    EXPECT_EQ(
        log().Contains(engine::LogLevel::kWarning, "SelectedCar " + std::to_string(c.selected) +
                                                       " is outside the catalog; using car 0"),
        c.warned);
    // The car is an object of its own and does not go away with the spawner, so both are removed
    // before the next case.
    engine::Destroy(car->gameObject());
    engine::Destroy(spawner.gameObject());
    Step();
  }
}

TEST_F(CarSpawnerTest, AsksForTheRouteFiveSecondsAfterSpawning) {
  engine::Prefs::SetInt("SelectedCar", 1);
  game::CarSpawner& spawner = Spawn();
  EXPECT_TRUE(spawner.IsInvoking("Route"));
  // Checked on both sides of the five seconds: nothing at 4.9, the route at 5.1.
  StepSeconds(4.9);
  EXPECT_FALSE(log().Contains("Ligar GPS"));
  EXPECT_FALSE(gps->gpsAtivado);
  StepSeconds(0.2);
  EXPECT_TRUE(log().Contains("Ligar GPS: o>: Coupe | <d: Spawn 1"));
  EXPECT_TRUE(gps->gpsAtivado);
  EXPECT_EQ(gps->destinoT.Get(), spawns[1].Get());
  EXPECT_FALSE(spawner.IsInvoking("Route"));
}

TEST_F(CarSpawnerTest, CarWithoutAControllerIsMadeButNobodyIsTold) {
  engine::Prefs::SetInt("SelectedCar", 2);
  game::CarSpawner& spawner = Spawn();
  // The statue is created, but without a CarController there is nothing to hand to the manager.
  // The route request still runs and logs its name.
  EXPECT_FALSE(spawner.controller);
  EXPECT_NE(engine::FindGameObject("Statue"), nullptr);
  EXPECT_FALSE(manager->target);
  StepSeconds(5.1);
  EXPECT_TRUE(log().Contains("Ligar GPS: o>: Statue | <d: Spawn 1"));
}

TEST_F(CarSpawnerTest, MissingSpawnPointIsLoggedNotACrash) {
  // Only indices 0 to 2 exist. The failure shows up as a logged exception while the spawner
  // starts, and its controller stays empty.
  game::SceneProps::spawnPoint = 9;
  game::CarSpawner& spawner = Spawn();
  EXPECT_FALSE(spawner.controller);
  EXPECT_TRUE(log().Contains(engine::LogLevel::kException, "no spawn point 9"));
}

}  // namespace
