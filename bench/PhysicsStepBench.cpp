#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "kit/CarController.h"
#include "kit/InputModel.h"
#include "kit/StandardCar.h"

namespace {

constexpr float kStep = 0.02F;
constexpr int kGroundTilesX = 25;
constexpr int kGroundTilesZ = 20;
constexpr float kTile = 20.0F;  // m
constexpr int kCars = 21;       // the player's and 20 more

// 500 static slabs side by side, their tops at y = 0.
void BuildGround() {
  for (int x = 0; x < kGroundTilesX; ++x) {
    for (int z = 0; z < kGroundTilesZ; ++z) {
      engine::GameObject& tile = engine::GameObject::Create("Tile");
      tile.transform().SetPosition(
          {(static_cast<float>(x) + 0.5F) * kTile, -0.5F, (static_cast<float>(z) + 0.5F) * kTile});
      tile.AddComponent<engine::BoxCollider>().size = {kTile, 1.0F, kTile};
    }
  }
}

// Each car circles around its own spot at a steady 40-50 km/h.
void SetControls(const std::vector<kit::CarController*>& cars) {
  for (kit::CarController* car : cars) {
    const float kmh = car->GetComponent<engine::Rigidbody>()->velocity().magnitude() * 3.6F;
    car->input().throttle = kmh < 45.0F ? 1.0F : 0.0F;
    car->input().steering = 0.25F;
  }
}

engine::Vector3 SpawnPoint(int i) {
  const int column = i % 7;
  const int row = i / 7;
  return {70.0F + 60.0F * static_cast<float>(column), 0.0F,
          100.0F + 100.0F * static_cast<float>(row)};
}

// Puts a car that wandered near the edge of the ground back on its spot; returns how many.
int KeepOnGround(const std::vector<kit::CarController*>& cars) {
  int moved = 0;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const engine::Vector3 p = cars[i]->transform().position();
    const bool inside = p.x > 30.0F && p.x < kTile * kGroundTilesX - 30.0F && p.z > 30.0F &&
                        p.z < kTile * kGroundTilesZ - 30.0F && p.y > -1.0F;
    if (inside) continue;
    cars[i]->transform().SetPositionAndRotation(SpawnPoint(static_cast<int>(i)),
                                                engine::Quaternion::Identity());
    cars[i]->GetComponent<engine::Rigidbody>()->SetVelocity(engine::Vector3::Zero());
    ++moved;
  }
  return moved;
}

struct Scene {
  engine::Engine engine{engine::EngineOptions{kStep, 8}};
  std::vector<kit::CarController*> cars;

  Scene() {
    engine::Log::SetStderr(false);
    kit::InputModel::Reset();
    BuildGround();
    for (int i = 0; i < kCars; ++i) {
      engine::GameObject& root = kit::BuildStandardCar();
      root.transform().SetPosition(SpawnPoint(i));
      auto* car = root.GetComponent<kit::CarController>();
      car->playerControlled = false;
      cars.push_back(car);
    }
    // Up to speed and turning before anything is measured.
    for (int i = 0; i < 300; ++i) {
      SetControls(cars);
      engine.Step(kStep);
      KeepOnGround(cars);
    }
  }
  ~Scene() { kit::InputModel::Reset(); }
};

// One physics step: wheels of every car, the simulation step, pose write-back and contacts.
// The car controllers run in a full frame every 10 steps (not timed) to keep them driving.
void BM_PhysicsStep(benchmark::State& state) {
  Scene scene;
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  int sinceFrame = 0;
  int resets = 0;
  for (auto _ : state) {
    world.OnFixedStep(kStep);
    if (++sinceFrame == 10) {
      state.PauseTiming();
      SetControls(scene.cars);
      scene.engine.Step(kStep);
      resets += KeepOnGround(scene.cars);
      sinceFrame = 0;
      state.ResumeTiming();
    }
  }
  // Shows the cars were really driving on the ground while measured.
  float kmh = 0.0F;
  for (kit::CarController* car : scene.cars) {
    kmh += car->GetComponent<engine::Rigidbody>()->velocity().magnitude() * 3.6F;
  }
  state.counters["meanKmh"] = kmh / kCars;
  state.counters["carsPutBack"] = resets;
  state.counters["cars"] = kCars;
  state.counters["staticBoxes"] = kGroundTilesX * kGroundTilesZ;
}

// A whole frame holding one fixed step: the car controllers' FixedUpdate and Update included.
void BM_FrameWithOnePhysicsStep(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    SetControls(scene.cars);
    scene.engine.Step(kStep);
    KeepOnGround(scene.cars);
  }
}

}  // namespace

BENCHMARK(BM_PhysicsStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameWithOnePhysicsStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
