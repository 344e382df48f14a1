#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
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
constexpr int kColumns = 7;
constexpr float kCruiseKmh = 45.0F;
constexpr float kMostLateral = 5.5F;  // m/s²: a steady circle well inside the tyres' grip

// How the cars are laid out: 500 square tiles side by side, one circle per car in a grid.
struct Layout {
  int cars = 21;
  float tile = 20.0F;  // m

  float width() const { return tile * kGroundTilesX; }
  float depth() const { return tile * kGroundTilesZ; }
  int rows() const { return (cars + kColumns - 1) / kColumns; }
  float cellWidth() const { return width() / kColumns; }
  float cellDepth() const { return depth() / static_cast<float>(rows()); }
  // Radius of each car's circle: inside its cell with room to spare.
  float radius() const { return 0.42F * std::min(cellWidth(), cellDepth()); }
  float cruise() const {
    return std::min(kCruiseKmh / 3.6F, std::sqrt(kMostLateral * radius()));  // m/s
  }
  float wheelbase() const { return 2.6F; }
  // The car starts on the left of its circle, heading +Z, and turns right round the centre.
  engine::Vector3 spawn(int i) const {
    const int column = i % kColumns;
    const int row = i / kColumns;
    const float cx = (static_cast<float>(column) + 0.5F) * cellWidth();
    const float cz = (static_cast<float>(row) + 0.5F) * cellDepth();
    return {cx - radius(), 0.0F, cz};
  }
};

// 500 static slabs side by side, their tops at y = 0.
void BuildGround(const Layout& layout) {
  for (int x = 0; x < kGroundTilesX; ++x) {
    for (int z = 0; z < kGroundTilesZ; ++z) {
      engine::GameObject& tile = engine::GameObject::Create("Tile");
      tile.transform().SetPosition({(static_cast<float>(x) + 0.5F) * layout.tile, -0.5F,
                                    (static_cast<float>(z) + 0.5F) * layout.tile});
      tile.AddComponent<engine::BoxCollider>().size = {layout.tile, 1.0F, layout.tile};
    }
  }
}

// Speed held at the cruise speed (45 km/h where the circle allows it), steering set for the
// circle's radius at that speed.
void SetControls(const Layout& layout, const std::vector<kit::CarController*>& cars) {
  const float wanted = std::atan(layout.wheelbase() / layout.radius()) * 57.2958F;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    kit::CarController* car = cars[i];
    const float speed = car->rigidbody()->velocity().magnitude();
    car->input().throttle = std::clamp((layout.cruise() - speed) * 0.5F, -0.3F, 1.0F);
    // Open-loop lock for the radius, trimmed by how far off the circle the car runs.
    const engine::Vector3 centre =
        layout.spawn(static_cast<int>(i)) + engine::Vector3{layout.radius(), 0.0F, 0.0F};
    const engine::Vector3 p = car->transform().position();
    const float off = std::hypot(p.x - centre.x, p.z - centre.z);
    const float wide = (off - layout.radius()) / layout.radius();
    // Clockwise round the centre: the tangent where the car is, and how far the nose is off it.
    const engine::Vector3 tangent{(p.z - centre.z) / off, 0.0F, -(p.x - centre.x) / off};
    const float heading =
        engine::Vector3::SignedAngle(car->transform().forward(), tangent, engine::Vector3::Up());
    const float lock = car->steerConfig->SteerAngleAt(speed * 3.6F);
    car->input().steering = std::clamp((wanted + 0.5F * heading) / lock + 0.5F * wide, -1.0F, 1.0F);
  }
}

// Puts a car that wandered off its cell back on its spot; returns how many.
int KeepOnCircles(const Layout& layout, const std::vector<kit::CarController*>& cars) {
  int moved = 0;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const engine::Vector3 spawn = layout.spawn(static_cast<int>(i));
    const engine::Vector3 centre = spawn + engine::Vector3{layout.radius(), 0.0F, 0.0F};
    const engine::Vector3 p = cars[i]->transform().position();
    const float off = std::hypot(p.x - centre.x, p.z - centre.z);
    if (off < 1.4F * layout.radius() && p.y > -1.0F) continue;
    cars[i]->transform().SetPositionAndRotation(spawn, engine::Quaternion::Identity());
    cars[i]->rigidbody()->SetVelocity(engine::Vector3::Zero());
    cars[i]->rigidbody()->SetAngularVelocity(engine::Vector3::Zero());
    ++moved;
  }
  return moved;
}

struct KitScene {
  Layout layout;
  engine::Engine engine{engine::EngineOptions{kStep, 8}};
  std::vector<kit::CarController*> cars;
  int carsPutBack = 0;

  explicit KitScene(Layout l) : layout(l) {
    engine::Log::SetStderr(false);
    kit::InputModel::Reset();
    BuildGround(layout);
    for (int i = 0; i < layout.cars; ++i) {
      engine::GameObject& root = kit::BuildStandardCar();
      root.transform().SetPosition(layout.spawn(i));
      auto* car = root.GetComponent<kit::CarController>();
      car->playerControlled = false;
      cars.push_back(car);
    }
    // Up to speed and round the circle before anything is measured.
    for (int i = 0; i < 400; ++i)
      Frame();
    carsPutBack = 0;
  }
  ~KitScene() { kit::InputModel::Reset(); }
  KitScene(const KitScene&) = delete;
  KitScene& operator=(const KitScene&) = delete;

  // One frame of exactly one fixed step: the controllers' FixedUpdate and the physics step.
  void Frame() {
    SetControls(layout, cars);
    engine.Step(kStep);
    carsPutBack += KeepOnCircles(layout, cars);
  }

  void Report(benchmark::State& state) const {
    float kmh = 0.0F;
    float slowest = 1000.0F;
    for (const kit::CarController* car : cars) {
      kmh += car->speedPerHour();
      slowest = std::min(slowest, car->speedPerHour());
    }
    state.counters["meanKmh"] = kmh / static_cast<float>(cars.size());
    state.counters["slowestKmh"] = slowest;
    state.counters["carsPutBack"] = carsPutBack;
    state.counters["cars"] = static_cast<double>(cars.size());
  }
};

// One fixed step of the kit: every car controller's FixedUpdate, its wheels, the simulation
// step, pose write-back and contacts (a frame holding one 0.02 s step).
void BM_KitFixedStep(benchmark::State& state) {
  KitScene scene(Layout{static_cast<int>(state.range(0))});
  for (auto _ : state)
    scene.Frame();
  scene.Report(state);
  state.counters["staticBoxes"] = kGroundTilesX * kGroundTilesZ;
}

// The same per car, at growing car counts (the ground grows with them).
void BM_KitFixedStepPerCar(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  const float tile = 20.0F * std::max(1.0F, std::sqrt(static_cast<float>(cars) / 21.0F));
  KitScene scene(Layout{cars, tile});
  for (auto _ : state)
    scene.Frame();
  scene.Report(state);
  state.counters["perCar"] =
      benchmark::Counter(static_cast<double>(cars), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// ---- Bullet's own ray-cast vehicle on the same ground ----------------------------------------

struct BulletScene {
  Layout layout;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape tileShape{btVector3(10.0F, 0.5F, 10.0F)};
  btBoxShape chassisShape{btVector3(0.9F, 0.5F, 2.1F)};
  btCompoundShape chassis;
  std::vector<std::unique_ptr<btRigidBody>> tiles;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
  btRaycastVehicle::btVehicleTuning tuning;

  BulletScene(Layout l, bool sleepingGround) : layout(l) {
    world.setGravity(btVector3(0, -9.81F, 0));
    // As the kit sets its world up: static objects asleep, only awake ones get new bounds.
    if (sleepingGround) world.setForceUpdateAllAabbs(false);
    for (int x = 0; x < kGroundTilesX; ++x) {
      for (int z = 0; z < kGroundTilesZ; ++z) {
        btTransform pose;
        pose.setIdentity();
        pose.setOrigin(btVector3((static_cast<float>(x) + 0.5F) * layout.tile, -0.5F,
                                 (static_cast<float>(z) + 0.5F) * layout.tile));
        btRigidBody::btRigidBodyConstructionInfo info(0.0F, nullptr, &tileShape);
        info.m_startWorldTransform = pose;
        tiles.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(tiles.back().get());
        if (sleepingGround) tiles.back()->setActivationState(ISLAND_SLEEPING);
      }
    }
    // The standard car's body box, its centre of mass 0.35 m above the car's origin.
    btTransform offset;
    offset.setIdentity();
    offset.setOrigin(btVector3(0.0F, 0.95F - 0.35F, 0.0F));
    chassis.addChildShape(offset, &chassisShape);
    raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    // Bullet's suspension gains are per kilogram of the chassis.
    tuning.m_suspensionStiffness = 30000.0F / 1200.0F;
    tuning.m_suspensionDamping = 3500.0F / 1200.0F;
    tuning.m_suspensionCompression = 3500.0F / 1200.0F;
    tuning.m_maxSuspensionTravelCm = 30.0F;
    tuning.m_frictionSlip = 1.1F;
    for (int i = 0; i < layout.cars; ++i)
      AddVehicle(layout.spawn(i));
    for (int i = 0; i < 400; ++i)
      Step();
  }
  ~BulletScene() {
    for (auto& v : vehicles)
      world.removeAction(v.get());
    for (auto& b : bodies)
      world.removeRigidBody(b.get());
    for (auto& t : tiles)
      world.removeRigidBody(t.get());
  }
  BulletScene(const BulletScene&) = delete;
  BulletScene& operator=(const BulletScene&) = delete;

  void AddVehicle(engine::Vector3 at) {
    constexpr float kMass = 1200.0F;
    btVector3 inertia(0, 0, 0);
    chassis.calculateLocalInertia(kMass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &chassis, inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y + 0.35F, at.z));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* body = bodies.back().get();
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setDamping(0.02F, 0.3F);
    world.addRigidBody(body);
    vehicles.push_back(std::make_unique<btRaycastVehicle>(tuning, body, raycaster.get()));
    btRaycastVehicle& vehicle = *vehicles.back();
    vehicle.setCoordinateSystem(0, 1, 2);
    world.addAction(&vehicle);
    const btVector3 down(0, -1, 0);
    const btVector3 axle(-1, 0, 0);
    for (const float z : {1.3F, -1.3F}) {
      for (const float x : {-0.8F, 0.8F}) {
        vehicle.addWheel(btVector3(x, 0.48F - 0.35F, z), down, axle, 0.3F, 0.35F, tuning, z > 0.0F);
      }
    }
  }

  void Step() {
    const float wanted = std::atan(layout.wheelbase() / layout.radius());
    for (auto& v : vehicles) {
      const float speed = std::fabs(v->getCurrentSpeedKmHour()) / 3.6F;
      const float throttle = std::clamp((layout.cruise() - speed) * 0.5F, -0.3F, 1.0F);
      for (int w = 0; w < 4; ++w) {
        v->applyEngineForce(w >= 2 ? std::max(throttle, 0.0F) * 2500.0F : 0.0F, w);
        v->setBrake(throttle < 0.0F ? -throttle * 1500.0F : 0.0F, w);
      }
      v->setSteeringValue(wanted, 0);
      v->setSteeringValue(wanted, 1);
    }
    world.stepSimulation(kStep, 0, kStep);
  }
};

// Bullet's btRaycastVehicle doing the kit's job: the same cars, ground and fixed step. The
// second argument 0 keeps Bullet's defaults; 1 puts the static ground to sleep as the kit does.
void BM_BulletRaycastVehicleStep(benchmark::State& state) {
  BulletScene scene(Layout{static_cast<int>(state.range(0))}, state.range(1) != 0);
  for (auto _ : state)
    scene.Step();
  float kmh = 0.0F;
  int offCircle = 0;
  for (std::size_t i = 0; i < scene.vehicles.size(); ++i) {
    kmh += std::fabs(scene.vehicles[i]->getCurrentSpeedKmHour());
    const btVector3 p = scene.bodies[i]->getCenterOfMassPosition();
    const engine::Vector3 centre = scene.layout.spawn(static_cast<int>(i)) +
                                   engine::Vector3{scene.layout.radius(), 0.0F, 0.0F};
    if (std::hypot(p.x() - centre.x, p.z() - centre.z) > 1.4F * scene.layout.radius() ||
        p.y() < 0.0F) {
      ++offCircle;
    }
  }
  state.counters["meanKmh"] = kmh / static_cast<float>(scene.vehicles.size());
  state.counters["offCircle"] = offCircle;
  state.counters["cars"] = static_cast<double>(scene.vehicles.size());
}

// ---- one car in a city of static colliders ---------------------------------------------------

// A whole frame (one fixed step) with one car driving among `boxes` static crates. With the
// second argument 1 only the physics step is timed (a full frame every 10 steps, untimed,
// keeps the car driving), which leaves out the engine's own walk over every component.
void BM_FrameOneCarAmongStaticBoxes(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  const bool physicsOnly = state.range(1) != 0;
  KitScene scene(Layout{1, 40.0F});
  // Crates in rows across the ground, clear of the car's circle.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(boxes))));
  const float spacing = 950.0F / static_cast<float>(side);
  int placed = 0;
  for (int x = 0; x < side && placed < boxes; ++x) {
    for (int z = 0; z < side && placed < boxes; ++z) {
      const engine::Vector3 at{25.0F + spacing * static_cast<float>(x), 0.5F,
                               25.0F + spacing * static_cast<float>(z)};
      const float r = scene.layout.radius();
      const engine::Vector3 centre = scene.layout.spawn(0) + engine::Vector3{r, 0.0F, 0.0F};
      if (std::hypot(at.x - centre.x, at.z - centre.z) < r + 15.0F) continue;
      engine::GameObject& crate = engine::GameObject::Create("Crate");
      crate.transform().SetPosition(at);
      crate.AddComponent<engine::BoxCollider>().size = {1.0F, 1.0F, 1.0F};
      ++placed;
    }
  }
  for (int i = 0; i < 10; ++i)
    scene.Frame();
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  int sinceFrame = 0;
  for (auto _ : state) {
    if (!physicsOnly) {
      scene.Frame();
      continue;
    }
    world.OnFixedStep(kStep);
    if (++sinceFrame == 10) {
      state.PauseTiming();
      scene.Frame();
      sinceFrame = 0;
      state.ResumeTiming();
    }
  }
  scene.Report(state);
  state.counters["staticBoxes"] = placed + kGroundTilesX * kGroundTilesZ;
}

}  // namespace

BENCHMARK(BM_KitFixedStep)
    ->Arg(21)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BulletRaycastVehicleStep)
    ->Args({21, 0})
    ->Args({21, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameOneCarAmongStaticBoxes)
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KitFixedStepPerCar)
    ->Arg(1)
    ->Arg(21)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
