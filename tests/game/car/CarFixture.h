#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "content/cars/CarFactory.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/car/CustomCarController.h"
#include "game/car/Customs.h"
#include "game/data/Files.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/PhysicsTime.h"

namespace game_car_tests {

// A headless engine over a fresh data directory with a flat 1 km ground, the game's car
// models, and helpers to build and drive them.
class CarTest : public testing_support::EngineTest {
 protected:
  CarTest() {
    kit::InputModel::Reset();
    game::Files::ResetForTests();
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
    ground.AddComponent<engine::BoxCollider>().size = engine::Vector3{1000.0F, 1.0F, 1000.0F};
  }
  ~CarTest() override {
    game::Files::ResetForTests();
    kit::InputModel::Reset();
  }
  void TearDown() override {
    EngineTest::TearDown();
    factory_.reset();
  }

  // Car model `index` at `position`, driven by the test through its input().
  game::Customs& SpawnModel(int index, engine::Vector3 position = {},
                            const std::function<void(game::Customs&)>& configure = {}) {
    engine::GameObject& root = factory().Build(index);
    root.transform().SetPosition(position + engine::Vector3{0.0F, 0.05F, 0.0F});
    auto& customs = *root.GetComponent<game::Customs>();
    customs.car->playerControlled = false;
    if (configure) configure(customs);
    return customs;
  }

  const content::CarFactory& factory() {
    if (!factory_) factory_ = std::make_unique<content::CarFactory>();
    return *factory_;
  }

  // Frames until the record has been applied (the start step, then 0.2 s).
  void RunUntilApplied() { StepSeconds(game::Customs::kApplyDelay + 0.05); }

  static std::int64_t PhysicsSteps() { return testing_support::PhysicsSteps(); }

  // Runs until `done` holds or `limit` seconds of physics have passed; the physics time taken.
  float RunUntil(float limit, const std::function<bool()>& done) {
    return testing_support::RunPhysicsUntil(limit, done, [this] { Step(); });
  }

 private:
  std::unique_ptr<content::CarFactory> factory_;
};

}  // namespace game_car_tests
