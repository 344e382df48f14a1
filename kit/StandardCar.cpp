/*
 * Builds a complete rear-wheel-drive car in code: colliders, wheels, markers and controllers under
 * one root object. The tuning records are loaded once into a set of shared pointers, which is
 * handed to the build directly or through a prefab that repeats it. Cars built from the same set
 * share each record that loaded, so a change to one reaches them all; a record that did not load
 * is replaced by a fresh default for each car.
 */
#include "kit/StandardCar.h"

#include <array>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "kit/CarController.h"
#include "kit/DamageController.h"
#include "kit/Wheel.h"

namespace kit {

namespace {

constexpr float kMass = 1200.0F;             // kg
constexpr float kHalfTrack = 0.8F;           // m
constexpr float kHalfWheelbase = 1.3F;       // m
constexpr float kWheelRadius = 0.35F;        // m
// The suspension lets the centre drop 0.3 m from here to 0.18 m, so the tyre's lowest point ranges
// from 0.13 m above the root's origin to 0.17 m below it.
constexpr float kWheelMountHeight = 0.48F;   // m, wheel centre at full compression
constexpr float kSuspensionDistance = 0.3F;  // m
constexpr float kForwardGrip = 1.1F;         // forward tyre curve stiffness

struct WheelSpec {
  const char* name;
  float x;
  float z;
  bool front;
};
// The order is the one CarController expects of its wheels: left before right, front axle before
// rear.
constexpr std::array<WheelSpec, 4> kWheels{{{"WheelFL", -kHalfTrack, kHalfWheelbase, true},
                                            {"WheelFR", kHalfTrack, kHalfWheelbase, true},
                                            {"WheelRL", -kHalfTrack, -kHalfWheelbase, false},
                                            {"WheelRR", kHalfTrack, -kHalfWheelbase, false}}};

template <class T>
std::shared_ptr<T> Loaded(std::string_view name) {
  std::optional<T> value = engine::Resources::Load<T>(name);
  if (!value) return nullptr;
  // Validated before it is shared, so no car sees an impossible value; the resource name
  // identifies the record in the log.
  value->Validate(name);
  return std::make_shared<T>(std::move(*value));
}

template <class T>
std::shared_ptr<T> OrDefault(const std::shared_ptr<T>& config) {
  // Each call without a record makes a new object, so fitting a turbo to one such car leaves the
  // others alone.
  return config ? config : std::make_shared<T>();
}

Wheel& BuildWheel(const WheelSpec& spec, engine::Transform& parent) {
  engine::GameObject& object = engine::GameObject::Create(spec.name, &parent);
  object.transform().SetLocalPosition({spec.x, kWheelMountHeight, spec.z});
  auto& collider = object.AddComponent<engine::WheelCollider>();
  collider.radius = kWheelRadius;
  collider.mass = 20.0F;
  collider.suspensionDistance = kSuspensionDistance;
  collider.suspensionSpring = engine::JointSpring{30000.0F, 3500.0F, 0.25F};
  // Road tyres grip a little over 1 g braking and driving.
  collider.forwardFriction.stiffness = kForwardGrip;
  auto& wheel = object.AddComponent<Wheel>();
  // The front wheels steer; the rear ones drive and take the handbrake. The front pair has 3200 of
  // the 5200 total brake torque, about 62%, as braking shifts load forward.
  wheel.SteerPercent = spec.front ? 1.0F : 0.0F;
  wheel.DriveWheel = !spec.front;
  wheel.MaxBrakeTorque = spec.front ? 1600.0F : 1000.0F;
  wheel.HandBrakeWheel = !spec.front;
  wheel.AntiRollBar = 6000.0F;
  wheel.MaxSuspensionWheelAngle = 3.0F;
  // The visual is a child of its own, so posing it leaves the collider's transform alone.
  engine::GameObject& model = engine::GameObject::Create("Model", &object.transform());
  wheel.visual = engine::Ref<engine::Transform>(model.transform());
  return wheel;
}

}  // namespace

StandardCarConfigs LoadStandardCarConfigs() {
  return StandardCarConfigs{Loaded<EngineConfig>("Kit/StandardEngine"),
                            Loaded<GearboxConfig>("Kit/StandardGearbox"),
                            Loaded<SteerConfig>("Kit/StandardSteer")};
}

engine::GameObject& BuildStandardCar(engine::Transform* parent, const StandardCarConfigs& configs) {
  // Creation steps wait until the whole car exists, so the controller finds its wheels.
  const engine::BuildScope build;
  engine::GameObject& root = engine::GameObject::Create("StandardCar", parent);
  auto& body = root.AddComponent<engine::Rigidbody>();
  body.mass = kMass;
  body.drag = 0.02F;
  body.angularDrag = 0.3F;

  // The body from sill to roof: a thin slab lets a car in a crash ride over or under another.
  // The lower box spans bumper to bonnet, close to the centre of mass so a hit does not pitch
  // the car up; the cabin box above it covers the roof.
  engine::GameObject& shell = engine::GameObject::Create("Body", &root.transform());
  // Centred at 0.55 m and 0.6 m high, this box covers heights from 0.25 to 0.85 m.
  shell.transform().SetLocalPosition({0.0F, 0.55F, 0.0F});
  shell.AddComponent<engine::BoxCollider>().size = engine::Vector3{1.8F, 0.6F, 4.2F};
  engine::GameObject& cabin = engine::GameObject::Create("Cabin", &root.transform());
  // The cabin starts at 0.85 m, exactly where the lower box ends, and reaches 1.4 m. Moving or
  // resizing either box alone opens a gap or an overlap.
  cabin.transform().SetLocalPosition({0.0F, 1.125F, -0.2F});
  cabin.AddComponent<engine::BoxCollider>().size = engine::Vector3{1.6F, 0.55F, 2.2F};

  engine::GameObject& mass = engine::GameObject::Create("CenterOfMass", &root.transform());
  // This lies 0.2 m below the middle of the lower box, which reduces body roll in corners.
  mass.transform().SetLocalPosition({0.0F, 0.35F, 0.0F});

  engine::GameObject& steeringWheel =
      engine::GameObject::Create("SteeringWheel", &root.transform());
  steeringWheel.transform().SetLocalPosition({-0.35F, 1.0F, 0.45F});

  engine::GameObject& smoke = engine::GameObject::Create("EngineDamage", &root.transform());
  smoke.transform().SetLocalPosition({0.0F, 1.1F, 1.7F});
  // Hidden until DamageController shows it once damage reaches its threshold; Repair hides it
  // again.
  smoke.SetActive(false);

  auto& car = root.AddComponent<CarController>();
  car.vehicleName = "Standard";
  car.engineConfig = OrDefault(configs.engine);
  car.gearboxConfig = OrDefault(configs.gearbox);
  car.steerConfig = OrDefault(configs.steer);
  for (const WheelSpec& spec : kWheels) {
    car.wheels.emplace_back(BuildWheel(spec, root.transform()));
  }
  car.centerOfMass = engine::Ref<engine::Transform>(mass.transform());
  car.firstPersonCameraPosition = engine::Vector3{-0.35F, 1.25F, 0.1F};
  // The hitch sits 0.3 m behind the rear face of the lower box, which ends at z = -2.1.
  car.trailerConnectorPosition = engine::Vector3{0.0F, 0.5F, -2.4F};
  car.steeringWheel = engine::Ref<engine::Transform>(steeringWheel.transform());
  car.engineDamage = engine::Ref<engine::GameObject>(smoke);
  // It must share the root with CarController, which it looks up on its own object to show the
  // engine damage. Its `body` stays empty here, so collisions add damage and bend wheels but make
  // no dents.
  root.AddComponent<DamageController>();
  return root;
}

engine::Prefab StandardCarPrefab(const StandardCarConfigs& configs) {
  // The set is captured by copy, so the prefab keeps the loaded records alive after the caller's
  // set is gone.
  return engine::Prefab{"StandardCar", [configs](engine::Transform* parent) -> engine::GameObject& {
                          return BuildStandardCar(parent, configs);
                        }};
}

}  // namespace kit
