/*
 * Drives the standard car into a box wall and checks what its damage component reports and shows:
 * the callback, the damage figure, the bent front wheels and the engine damage object. Both tests
 * wait for a condition instead of a fixed time, so the checks see the car just after the hit that
 * ended the wait.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "kit/DamageController.h"
#include "tests/kit/KitFixture.h"

namespace kit_tests {
namespace {

using DamageTest = KitTest;

TEST_F(DamageTest, DrivingIntoAWallRaisesTheCallbackAndDamagesTheCar) {
  engine::GameObject& wall = engine::GameObject::Create("Wall");
  wall.transform().SetPosition({0.0F, 1.5F, 40.0F});
  wall.AddComponent<engine::BoxCollider>().size = engine::Vector3{20.0F, 3.0F, 1.0F};

  kit::CarController& car = SpawnCar();
  auto& damage = *car.GetComponent<kit::DamageController>();
  std::vector<std::string> replaced;
  damage.collisionCallback = [&](const engine::Collision& c) {
    replaced.push_back(c.gameObject->name);
  };
  std::vector<std::string> hits;
  damage.collisionCallback = [&](const engine::Collision& c) {
    hits.push_back(c.gameObject->name);
  };

  car.input().throttle = 1.0F;
  // The wait also ends when ten seconds pass, so the ASSERT below has to come before hits.front(),
  // which must not be read from an empty vector.
  RunUntil(10.0F, [&] { return !hits.empty(); });

  ASSERT_FALSE(hits.empty()) << "no collision reported; car at z=" << car.transform().position().z;
  EXPECT_EQ(hits.front(), "Wall");
  EXPECT_TRUE(replaced.empty()) << "the earlier callback was replaced and must not run";
  EXPECT_GT(damage.damage(), 0.0F);
  const float bent =
      std::max(car.wheels[0]->visualDamageAngle(), car.wheels[1]->visualDamageAngle());
  EXPECT_GT(bent, 0.0F) << "front wheels bent by the impact";
  EXPECT_LE(bent, car.wheels[0]->MaxVisualDamageAngle);
  EXPECT_EQ(car.wheels[2]->visualDamageAngle(), 0.0F) << "rear wheels are far from the hit";
}

TEST_F(DamageTest, HardHitsShowEngineDamageUntilRepaired) {
  kit::CarController& car = SpawnCar();
  auto& damage = *car.GetComponent<kit::DamageController>();
  damage.engineDamageAt = 10.0F;
  engine::GameObject& wall = engine::GameObject::Create("Wall");
  wall.transform().SetPosition({0.0F, 1.5F, 30.0F});
  wall.AddComponent<engine::BoxCollider>().size = engine::Vector3{20.0F, 3.0F, 1.0F};
  ASSERT_FALSE(car.engineDamage->activeSelf());

  car.input().throttle = 1.0F;
  // The wait stops at the first damage above zero, so that impact alone has to bring the car to
  // the engineDamaged() state.
  RunUntil(10.0F, [&] { return damage.damage() > 0.0F; });
  ASSERT_TRUE(damage.engineDamaged()) << "damage " << damage.damage();
  EXPECT_TRUE(car.engineDamage->activeSelf());

  damage.Repair();
  EXPECT_EQ(damage.damage(), 0.0F);
  EXPECT_FALSE(car.engineDamage->activeSelf());
  // Repair() has to straighten the wheels as well as clear the figure and hide the engine damage
  // object.
  EXPECT_EQ(car.wheels[0]->visualDamageAngle(), 0.0F);
}

}  // namespace
}  // namespace kit_tests
