#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"
#include "game/car/CarEffects.h"
#include "kit/DamageController.h"
#include "kit/Wheel.h"
#include "tests/game/car/CarFixture.h"

namespace game_car_tests {
namespace {

using engine::Vector3;

class CarEffectsTest : public CarTest {
 protected:
  CarEffectsTest() : oldQuality_(engine::Platform::qualityLevel()) {
    engine::Platform::qualityLevel() = 5;
  }
  ~CarEffectsTest() override { engine::Platform::qualityLevel() = oldQuality_; }

  static float MostSlip(const kit::CarController& car) {
    float most = 0.0F;
    for (const auto& wheel : car.wheels) {
      engine::WheelHit hit;
      if (wheel->collider()->GetGroundHit(hit)) {
        most = std::max(most, game::CarEffects::CombinedSlip(hit.forwardSlip, hit.sidewaysSlip));
      }
    }
    return most;
  }

 private:
  int oldQuality_;
};

TEST_F(CarEffectsTest, TyresSmokeAndMarkTheRoadOnlyWhileTheySlide) {
  game::Customs& customs = SpawnModel(0);
  kit::CarController& car = *customs.car;
  auto& effects = *car.GetComponent<game::CarEffects>();
  engine::ParticleSystem& smoke = *effects.smoke;
  engine::SkidMarks& marks = *effects.skidMarks;
  RunUntilApplied();

  // Every frame in which smoke was born, some tyre slid past the smoking slip.
  int smokyFrames = 0;
  const auto watch = [&] {
    const int before = smoke.aliveCount();
    Step();
    if (smoke.aliveCount() > before) {
      ++smokyFrames;
      EXPECT_GT(MostSlip(car), effects.smokeSlip) << "smoke born without a sliding tyre";
    }
  };

  // Rolling away gently and cruising: grip all the way, nothing left behind.
  car.input().throttle = 0.35F;
  for (int frame = 0; frame < 240; ++frame)
    watch();
  EXPECT_EQ(smokyFrames, 0);
  EXPECT_EQ(smoke.aliveCount(), 0);
  EXPECT_EQ(marks.count(), 0);
  ASSERT_GT(car.currentSpeed(), 5.0F);

  // Up to speed, then a handbrake turn at full lock: the rear steps out and smokes.
  car.input().throttle = 1.0F;
  for (int frame = 0; frame < 120; ++frame)
    watch();
  car.input().handbrake = true;
  car.input().steering = 1.0F;
  for (int frame = 0; frame < 75; ++frame)
    watch();
  EXPECT_GT(smokyFrames, 10);
  EXPECT_GT(smoke.aliveCount(), 0);
  EXPECT_GT(marks.count(), 0);
  EXPECT_EQ(effects.sparks->aliveCount(), 0) << "no sparks without a hit";
}

TEST_F(CarEffectsTest, AHardHitDentsTheBodyAndSparksUntilRepaired) {
  engine::GameObject& wall = engine::GameObject::Create("Wall");
  wall.transform().SetPosition({0.0F, 1.5F, 35.0F});
  wall.AddComponent<engine::BoxCollider>().size = Vector3{20.0F, 3.0F, 1.0F};
  game::Customs& customs = SpawnModel(0);
  // Another car of the model shares the body asset: the dents must stay on the first.
  game::Customs& other = SpawnModel(0, {30.0F, 0.0F, 0.0F});
  kit::CarController& car = *customs.car;
  auto& damage = *car.GetComponent<kit::DamageController>();
  engine::MeshFilter& body = *damage.body;
  const std::shared_ptr<engine::Mesh> asset = body.sharedMesh();
  ASSERT_NE(asset, nullptr);
  const std::vector<Vector3> pristine = asset->vertices();
  const std::vector<int> triangles = asset->triangles();
  RunUntilApplied();

  car.input().throttle = 1.0F;
  RunUntil(10.0F, [&] { return damage.damage() > 0.0F; });
  ASSERT_GT(damage.damage(), 0.0F) << "the car never reached the wall";
  EXPECT_GT(car.GetComponent<game::CarEffects>()->sparks->aliveCount(), 0);

  ASSERT_TRUE(damage.dented());
  const std::shared_ptr<engine::Mesh> dented = body.sharedMesh();
  ASSERT_NE(dented, asset) << "the car dents a copy of its own";
  EXPECT_EQ(asset->vertices(), pristine) << "the shared asset is untouched";
  EXPECT_EQ(other.GetComponent<kit::DamageController>()->body->sharedMesh(), asset);
  EXPECT_EQ(dented->triangles(), triangles);
  float deepest = 0.0F;
  float frontmost = -1e9F;
  for (std::size_t i = 0; i < pristine.size(); ++i) {
    const float moved = Vector3::Distance(dented->vertices()[i], pristine[i]);
    ASSERT_TRUE(std::isfinite(moved));
    EXPECT_LE(moved, damage.maxDent + 1e-4F);
    if (moved > deepest) {
      deepest = moved;
      frontmost = pristine[i].z;
    }
  }
  // The panel that struck gives the most (the contact is on the collider, proud of the shell),
  // and its paint is scuffed darker there while the rear keeps its colour.
  EXPECT_GT(deepest, 0.75F * damage.maxDent) << "a crash into a wall shows";
  EXPECT_GT(frontmost, 0.0F) << "the dent is at the front, where it struck";
  ASSERT_EQ(dented->colors().size(), pristine.size());
  float darkestFront = 1.0F;
  for (std::size_t i = 0; i < pristine.size(); ++i) {
    const float shade = dented->colors()[i].r;
    if (pristine[i].z > 0.0F) darkestFront = std::min(darkestFront, shade);
    if (pristine[i].z < -1.0F) {
      EXPECT_EQ(shade, 1.0F) << "scuffed far from the hit at " << i;
    }
  }
  EXPECT_LT(darkestFront, 0.6F) << "the paint shows the knock";

  damage.Repair();
  EXPECT_FALSE(damage.dented());
  EXPECT_EQ(body.sharedMesh(), asset);
}

// A wall to the right of the road from -10 m to 70 m; the car pulls away steering gently into it
// and grinds along until the wall ends.
constexpr float kWallFace = 2.5F;  // m, x of the wall's face towards the road

kit::CarController& SteerIntoWall(game::Customs& customs) {
  engine::GameObject& wall = engine::GameObject::Create("Wall");
  wall.transform().SetPosition({kWallFace + 0.5F, 1.0F, 30.0F});
  wall.AddComponent<engine::BoxCollider>().size = Vector3{1.0F, 2.0F, 80.0F};
  kit::CarController& car = *customs.car;
  car.input().throttle = 1.0F;
  car.input().steering = 0.06F;
  return car;
}

TEST_F(CarEffectsTest, ALongScrapeAlongAWallSparksAllTheWayAndStopsWhenItEnds) {
  constexpr float kFace = kWallFace;
  game::Customs& customs = SpawnModel(0);
  kit::CarController& car = SteerIntoWall(customs);
  auto& effects = *car.GetComponent<game::CarEffects>();
  const engine::ParticleSystem& sparks = *effects.sparks;
  float scraped = 0.0F;      // s of scraping
  float sparkless = 0.0F;    // s of scraping with no spark born in the last 0.05 s
  float lastScrape = -1.0F;  // game time the scrape was last seen
  float frontAtEnd = 0.0F;
  RunUntil(12.0F, [&] {
    if (effects.scraping()) {
      const float dt = engine::Time::deltaTime();
      scraped += dt;
      lastScrape = engine::Time::time();
      frontAtEnd = car.transform().position().z;
      const int alive = sparks.aliveCount();
      const bool fresh = alive > 0 && sparks.Get(alive - 1).age < 0.05F;
      if (!fresh && scraped > 0.1F) sparkless += dt;
      if (fresh) {
        EXPECT_NEAR(sparks.Get(alive - 1).position.x, kFace, 0.3F) << "sparks fly from the wall";
      }
    }
    return lastScrape > 0.0F && engine::Time::time() - lastScrape > 1.0F;
  });
  EXPECT_GT(scraped, 1.5F) << "the car never ground along the wall";
  EXPECT_LE(sparkless, 0.1F) << "the scrape went dark while the car slid along the wall";
  EXPECT_GT(frontAtEnd, 60.0F) << "the scrape lasted to the wall's end";
  // A second after the wall ended the sparks are out, and no new ones come.
  EXPECT_EQ(sparks.aliveCount(), 0);
  StepSeconds(0.5);
  EXPECT_EQ(sparks.aliveCount(), 0);
}

// The effects only look at the car (their wall queries included): the same scrape with them
// switched off ends with the car in the very same place.
TEST_F(CarEffectsTest, AScrapeDrivesTheSameWithTheEffectsOrWithout) {
  std::vector<Vector3> ends;
  for (const bool withEffects : {true, false}) {
    if (!withEffects) {
      Restart();
      kit::InputModel::Reset();
      engine::GameObject& ground = engine::GameObject::Create("Ground");
      ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
      ground.AddComponent<engine::BoxCollider>().size = Vector3{1000.0F, 1.0F, 1000.0F};
    }
    game::Customs& customs = SpawnModel(0);
    auto& effects = *customs.car->GetComponent<game::CarEffects>();
    effects.SetEnabled(withEffects);
    kit::CarController& car = SteerIntoWall(customs);
    bool scraped = false;
    RunUntil(7.0F, [&] {
      scraped = scraped || effects.scraping();
      return false;
    });
    EXPECT_EQ(scraped, withEffects);
    ends.push_back(car.transform().position());
  }
  ASSERT_GT(ends[0].z, 40.0F) << "the car drove along the wall";
  EXPECT_EQ(ends[0], ends[1]);
}

}  // namespace
}  // namespace game_car_tests
