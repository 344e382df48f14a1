#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "content/cars/CarFactory.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "game/car/CustomCarController.h"
#include "game/car/Customs.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/gameplay/CarCamera.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"

namespace game_gameplay_tests {

// A headless engine on a 1920×1080 screen with a flat 1 km ground, the game's car models,
// and the save and camera statics cleared around each test.
class GameplayTest : public testing_support::EngineTest {
 protected:
  GameplayTest() {
    kit::InputModel::Reset();
    game::Save::ResetForTests();
    game::Files::ResetForTests();
    Mavren::CarCamera::carTarget.Reset();
    engine::Platform::screen().width = 1920;
    engine::Platform::screen().height = 1080;
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
    ground.AddComponent<engine::BoxCollider>().size = engine::Vector3{1000.0F, 1.0F, 1000.0F};
  }
  ~GameplayTest() override {
    Mavren::CarCamera::carTarget.Reset();
    game::Files::ResetForTests();
    game::Save::ResetForTests();
    kit::InputModel::Reset();
  }
  void TearDown() override {
    EngineTest::TearDown();
    factory_.reset();
  }

  // Car model 0 at `position`, driven by the test through its input().
  game::CustomCarController& SpawnCar(engine::Vector3 position = {}) {
    if (!factory_) factory_ = std::make_unique<content::CarFactory>();
    engine::GameObject& root = factory_->Build(0);
    root.transform().SetPosition(position + engine::Vector3{0.0F, 0.05F, 0.0F});
    auto* car = root.GetComponent<game::CustomCarController>();
    car->playerControlled = false;
    return *car;
  }

 private:
  std::unique_ptr<content::CarFactory> factory_;
};

}  // namespace game_gameplay_tests
