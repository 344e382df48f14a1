#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "content/cars/CarFactory.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/PursuitAIControl.h"
#include "game/gameplay/TargetManager.h"
#include "kit/CarController.h"
#include "tests/support/EngineFixture.h"

namespace gameplay_tests {

// A flat 2 km ground, the game's real cars and a target manager holding the player's car.
class PursuitTest : public testing_support::EngineTest {
 protected:
  PursuitTest() {
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
    ground.AddComponent<engine::BoxCollider>().size = engine::Vector3{2000.0F, 1.0F, 2000.0F};
    manager_ = &engine::GameObject::Create("TargetManager").AddComponent<game::TargetManager>();
  }

  content::CarFactory& factory() {
    if (!factory_) factory_.emplace();
    return *factory_;
  }

  static kit::CarController& Place(engine::GameObject& root, engine::Vector3 at, float heading) {
    root.transform().SetPositionAndRotation(at, engine::Quaternion::Euler(0.0F, heading, 0.0F));
    auto& car = *root.GetComponent<kit::CarController>();
    car.playerControlled = false;
    return car;
  }

  // The player's car (the factory gives it the body sensor the breadcrumb ray looks for),
  // handed to the target manager.
  kit::CarController& SpawnPlayer(engine::Vector3 at, float heading = 0.0F, bool frozen = false) {
    kit::CarController& car = Place(factory().Build(0), at, heading);
    if (frozen) car.GetComponent<engine::Rigidbody>()->isKinematic = true;
    manager_->SetTarget(engine::Ref<kit::VehicleController>(car));
    return car;
  }

  // A police car driven by a pursuit driver whose view cone sees nothing unless a test says.
  game::PursuitAIControl& SpawnPolice(engine::Vector3 at, float heading = 0.0F,
                                      bool frozen = false) {
    kit::CarController& car = Place(factory().Build(1), at, heading);
    if (frozen) car.GetComponent<engine::Rigidbody>()->isKinematic = true;
    auto& driver = car.gameObject().AddComponent<game::PursuitAIControl>();
    driver.aifov.fovAngle = 30.0F;
    driver.aifov.maxDistance = 0.0F;
    driver.obstacles = 1;  // the world layer
    return driver;
  }

  static engine::GameObject& Wall(engine::Vector3 at, engine::Vector3 size) {
    engine::GameObject& wall = engine::GameObject::Create("Wall");
    wall.transform().SetPosition(at);
    wall.AddComponent<engine::BoxCollider>().size = size;
    return wall;
  }

  game::TargetManager* manager_ = nullptr;
  std::optional<content::CarFactory> factory_;
};

}  // namespace gameplay_tests
