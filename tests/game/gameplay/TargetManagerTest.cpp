/*
 * Checks how the target manager hands a new player car to the rest of the game: it marks the car's
 * layer, tells its initialisers in order and points the minimap at the car. The fixture builds
 * cars with a known collider tree, and its recording initialisers write to one shared log, so a
 * test can compare who was told what and in which order. A target may come through SetTarget or be
 * set beforehand and taken on the first step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/MinimapController.h"
#include "kit/CarController.h"
#include "kit/PlayerInitializer.h"
#include "tests/support/EngineFixture.h"

namespace {

// Notes each car it is told of, in a log shared with the other initialisers.
class RecordingInitializer : public kit::PlayerInitializer {
 public:
  // Not owned, and must be set before the manager tells this object of a car, as it is used
  // without a check.
  std::vector<std::string>* calls = nullptr;
  bool Initialize(engine::Ref<kit::VehicleController> target) override {
    // An empty target is logged as "nothing", so being told of no car differs from not being told
    // at all.
    calls->push_back(name() + " <- " + (target ? target->name() : std::string("nothing")));
    return PlayerInitializer::Initialize(target);
  }
};

class TargetManagerTest : public testing_support::EngineTest {
 protected:
  // A car whose first mesh collider sits two levels down, after a child with a box collider;
  // a second mesh collider comes later.
  static kit::CarController& MakeCar(const std::string& name) {
    engine::GameObject& root = engine::GameObject::Create(name);
    engine::GameObject& body = engine::GameObject::Create("Body", &root.transform());
    // A box collider met before the mesh one: a search that took any collider would stop here and
    // mark the wrong object.
    body.AddComponent<engine::BoxCollider>();
    engine::GameObject& shell = engine::GameObject::Create("Shell", &body.transform());
    shell.AddComponent<engine::MeshCollider>();
    engine::GameObject& other = engine::GameObject::Create("Bumper", &root.transform());
    other.AddComponent<engine::MeshCollider>();
    return root.AddComponent<kit::CarController>();
  }
  RecordingInitializer& AddInitializer(game::TargetManager& manager, const std::string& name) {
    auto& told = engine::GameObject::Create(name).AddComponent<RecordingInitializer>();
    told.calls = &calls;
    manager.initializers.emplace_back(told);
    return told;
  }
  static engine::GameObject& Child(kit::CarController& car, const std::string& path) {
    // The path runs from the car's root, with a slash between levels, and must exist, as the
    // result is used unchecked.
    return car.transform().Find(path)->gameObject();
  }

  std::vector<std::string> calls;
};

TEST_F(TargetManagerTest, NewCarGoesOnThePlayerLayerAndIsToldToEveryone) {
  auto& manager = engine::GameObject::Create("Targets").AddComponent<game::TargetManager>();
  auto& map = engine::GameObject::Create("Minimap").AddComponent<game::MinimapController>();
  manager.minimap = map;
  AddInitializer(manager, "Camera");
  AddInitializer(manager, "Police");
  kit::CarController& car = MakeCar("Car");
  // No step has run yet, so handing over a car must work before the manager's first frame.
  manager.SetTarget(car);
  EXPECT_EQ(car.gameObject().layer(), 3);
  EXPECT_EQ(Child(car, "Body/Shell").layer(), 3);
  // Only the root and the first mesh collider's object change layer; the parent between them and
  // the later mesh collider stay on 0.
  EXPECT_EQ(Child(car, "Body").layer(), 0);
  EXPECT_EQ(Child(car, "Bumper").layer(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"Camera <- Car", "Police <- Car"}));
  EXPECT_EQ(map.target.Get(), &car.transform());
  EXPECT_EQ(manager.target.Get(), &car);
  EXPECT_EQ(game::TargetManager::instance(), &manager);
}

TEST_F(TargetManagerTest, NothingChangesNothing) {
  auto& manager = engine::GameObject::Create("Targets").AddComponent<game::TargetManager>();
  auto& map = engine::GameObject::Create("Minimap").AddComponent<game::MinimapController>();
  manager.minimap = map;
  AddInitializer(manager, "Camera");
  kit::CarController& car = MakeCar("Car");
  manager.SetTarget(car);
  kit::CarController& gone = MakeCar("Gone");
  // Taken while the car is alive, so after the destroy and the step it refers to a dead object, a
  // different case from nullptr.
  const engine::Ref<kit::VehicleController> dead(gone);
  engine::Destroy(gone.gameObject());
  Step();
  // Drops the entry made for the first car, so whatever is logged from here comes from the two
  // empty calls.
  calls.clear();

  manager.SetTarget(nullptr);
  manager.SetTarget(dead);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(map.target.Get(), &car.transform());
  EXPECT_EQ(manager.target.Get(), &car);
}

TEST_F(TargetManagerTest, CarSetInTheSceneIsTakenWhenTheManagerStarts) {
  auto& manager = engine::GameObject::Create("Targets").AddComponent<game::TargetManager>();
  AddInitializer(manager, "Camera");
  kit::CarController& car = MakeCar("Starter");
  // Setting the field tells nobody; the first step does, and the second must not tell them again.
  manager.target = car;
  EXPECT_TRUE(calls.empty());
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"Camera <- Starter"}));
  EXPECT_EQ(car.gameObject().layer(), 3);
  Step();
  EXPECT_EQ(calls.size(), 1U);
}

}  // namespace
