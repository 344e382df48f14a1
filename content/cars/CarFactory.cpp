/*
 * Assembles complete, drivable cars out of asset records, generated meshes and engine components.
 * The constructor loads the car models, the mechanic parts and the rim list, generates the meshes
 * and materials that cars have in common, and leaves a hidden wheel source object in the scene
 * from which the wheel pack is filled. Build then only reads that state: it picks a model, creates
 * a fresh object tree with colliders, lights, wheels, effects and sounds, and wires the components
 * to each other. Missing assets or empty lists throw in the constructor, so Build can rely on at
 * least one model and one rim.
 */
#include "content/cars/CarFactory.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "content/cars/CarMeshes.h"
#include "content/cars/CarSoundAssets.h"
#include "engine/core/Engine.h"
#include "engine/core/Record.h"
#include "engine/core/Resources.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/car/CarEffects.h"
#include "game/car/CarLight.h"
#include "game/car/CarLight_Flare.h"
#include "game/car/CarLights.h"
#include "game/car/CarSounds.h"
#include "game/car/CustomCarController.h"
#include "game/car/Customs.h"
#include "game/car/HeadlightsLensFlare.h"
#include "game/car/MechanicParts.h"
#include "game/car/Utilities.h"
#include "game/car/WheelConjunct.h"
#include "game/car/WheelManager.h"
#include "game/car/WheelPacks.h"
#include "kit/DamageController.h"
#include "kit/Wheel.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// One rim model of the wheel-pack asset.
struct RimStyle {
  std::string name;
  int spokes = 5;
  float spokeWidth = 0.16F;  // share of the radius
  float dish = 0.25F;        // share of the width
  Color color = Color::White();
  float reflex = 0.5F;
  // Pairs each name in the asset with its member; a new member needs an entry here to take part in
  // loading.
  static constexpr auto Fields() {
    return std::tuple{engine::Field("name", &RimStyle::name),
                      engine::Field("spokes", &RimStyle::spokes),
                      engine::Field("spokeWidth", &RimStyle::spokeWidth),
                      engine::Field("dish", &RimStyle::dish),
                      engine::Field("color", &RimStyle::color),
                      engine::Field("reflex", &RimStyle::reflex)};
  }
};
struct WheelPackAsset {
  std::vector<RimStyle> rims;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("rims", &WheelPackAsset::rims)};
  }
};

// Returns a new material on each call, so the caller decides about sharing: Shared keeps one for
// all cars, while Build makes separate paint and glass for each car.
std::shared_ptr<engine::Material> Paint(const std::string& name, Color color, float reflex = 0.0F) {
  auto material = std::make_shared<engine::Material>("Default", name);
  material->SetColor(color);
  material->SetFloat("_Reflex", reflex);
  return material;
}

std::shared_ptr<engine::Material> Glow(const std::string& name, Color color) {
  auto material = std::make_shared<engine::Material>("Unlit", name);
  material->SetColor(color);
  return material;
}

// The mesh is shared through its pointer and not copied, so several wheels can show the same one;
// the material list belongs to this renderer.
engine::SkinnedMeshRenderer& Skinned(const std::string& name, engine::Transform& parent,
                                     const std::shared_ptr<engine::Mesh>& mesh,
                                     std::vector<std::shared_ptr<engine::Material>> materials) {
  GameObject& object = GameObject::Create(name, &parent);
  auto& renderer = object.AddComponent<engine::SkinnedMeshRenderer>();
  renderer.sharedMesh() = mesh;
  renderer.sharedMaterials() = std::move(materials);
  return renderer;
}

// The mesh goes on a MeshFilter beside the renderer, and Build later fetches that filter from the
// body to give it to the damage controller.
engine::MeshRenderer& Plain(const std::string& name, engine::Transform& parent,
                            const std::shared_ptr<engine::Mesh>& mesh,
                            std::vector<std::shared_ptr<engine::Material>> materials) {
  GameObject& object = GameObject::Create(name, &parent);
  object.AddComponent<engine::MeshFilter>().sharedMesh() = mesh;
  auto& renderer = object.AddComponent<engine::MeshRenderer>();
  renderer.sharedMaterials() = std::move(materials);
  return renderer;
}

template <class T>
T LoadAsset(std::string_view name) {
  // An empty result becomes an exception that names the asset, so the constructor never goes on
  // with a half-loaded record.
  std::optional<T> value = engine::Resources::Load<T>(name);
  if (!value) throw std::runtime_error("Car asset " + std::string(name) + " could not be loaded");
  return std::move(*value);
}

// The two signs are multiplied by the model's half track and half wheelbase, so one table places
// the wheels of every model.
struct WheelSpot {
  const char* name;
  float side;  // −1 left, +1 right
  float axle;  // +1 front, −1 rear
};
// The body as rays see it: a convex trigger (it neither pushes nor weighs) shaped as the car's
// box. The target manager puts the first mesh collider of the player's car on the player layer,
// where the police's breadcrumb ray looks for it. Every other car's sensor waits on a layer no
// ray looks at: a police car's own rays start inside its sensor, and on the world layer they
// would meet it before anything else.
void AddBodySensor(GameObject& root, const CarModel& model) {
  // With a bottom of 0.2 and a roof of 1.4 the centre is at 0.8 and the half height is 0.6, which
  // spans exactly 0.2 to 1.4.
  const Vector3 local{0.0F, 0.5F * (model.bodyBottom + model.roofHeight), 0.0F};
  const Vector3 half{model.halfWidth, 0.5F * (model.roofHeight - model.bodyBottom),
                     0.5F * model.length};
  auto mesh = std::make_shared<engine::CollisionMesh>();
  // The nesting fixes the corner numbers: 4 for +x, plus 2 for +y, plus 1 for +z. The corner at
  // +x, -y, +z is therefore 5, and the triangle list depends on this order.
  for (const float x : {-half.x, half.x})
    for (const float y : {-half.y, half.y})
      for (const float z : {-half.z, half.z})
        mesh->vertices.push_back(local + Vector3{x, y, z});
  // Two triangles a face, in the order -x, +x, -y, +y, -z, +z. In each one the cross product of
  // the edges from its first corner points outwards, so changing the corner order above would turn
  // faces inside out.
  mesh->triangles = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                     2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
  GameObject& sensor = GameObject::Create("BodySensor", &root.transform());
  sensor.layer() = CarFactory::kSensorLayer;
  auto& collider = sensor.AddComponent<engine::MeshCollider>();
  collider.sharedMesh = std::move(mesh);
  collider.convex = true;
  collider.isTrigger = true;
}

// Tyre smoke, sparks and skid marks, read off the car's own wheels and collisions. Each car
// has its own pools, so one car's drift never takes another's smoke.
void AddEffects(GameObject& root, game::CustomCarController& car, std::uint32_t seed) {
  GameObject& effects = GameObject::Create("Effects", &root.transform());
  auto& smoke =
      GameObject::Create("TyreSmoke", &effects.transform()).AddComponent<engine::ParticleSystem>();
  smoke.maxParticles = 320;
  smoke.lifetime = 2.2F;
  smoke.startSize = 0.6F;
  smoke.endSize = 3.2F;
  smoke.startColor = Color{0.86F, 0.86F, 0.88F, 0.5F};
  smoke.endColor = Color{0.92F, 0.92F, 0.94F, 0.0F};
  // The pull is upwards, so the smoke rises slowly while it grows and fades to zero alpha.
  smoke.gravity = Vector3{0.0F, 0.35F, 0.0F};
  smoke.drag = 0.9F;
  smoke.spread = 0.7F;
  smoke.seed = seed;
  auto& sparks =
      GameObject::Create("Sparks", &effects.transform()).AddComponent<engine::ParticleSystem>();
  sparks.maxParticles = 160;
  sparks.lifetime = 0.5F;
  sparks.startSize = 0.14F;
  sparks.endSize = 0.05F;
  sparks.startColor = Color{1.0F, 0.85F, 0.4F, 1.0F};
  sparks.endColor = Color{1.0F, 0.35F, 0.05F, 0.0F};
  sparks.gravity = Vector3{0.0F, -9.81F, 0.0F};
  sparks.drag = 0.3F;
  sparks.spread = 3.5F;
  sparks.blend = engine::ParticleBlend::kAdditive;
  // Gives the sparks a different seed from the smoke of the same car: seed 1 becomes 7920 and seed
  // 3 becomes 23758.
  sparks.seed = seed * 7919U + 1U;
  auto& marks =
      GameObject::Create("SkidMarks", &effects.transform()).AddComponent<engine::SkidMarks>();
  marks.maxSegments = 480;
  marks.width = 0.24F;
  marks.fadeTime = 25.0F;

  auto& driven = root.AddComponent<game::CarEffects>();
  // CarEffects gets references to the three emitters made above; they stay in the tree under the
  // car and go with it.
  driven.car.Reset(&car);
  driven.smoke.Reset(&smoke);
  driven.sparks.Reset(&sparks);
  driven.skidMarks.Reset(&marks);
}

// The order is a rule that Build relies on: the front pair comes first, left before right. The
// wheel manager's four slots and the choice between front and back tyres both go by index.
constexpr std::array<WheelSpot, 4> kWheelSpots{{{"WheelFL", -1.0F, 1.0F},
                                                {"WheelFR", 1.0F, 1.0F},
                                                {"WheelRL", -1.0F, -1.0F},
                                                {"WheelRR", 1.0F, -1.0F}}};

}  // namespace

// Meshes and materials every car of the factory uses.
struct CarFactory::Shared {
  // The wheel meshes are made once at the pack's radius and width; Build scales them to the wheel
  // radius of each model.
  std::shared_ptr<engine::Mesh> tyre = TyreMesh(kPackRadius, kPackWidth);
  std::shared_ptr<engine::Mesh> rimLod = RimLodMesh(kPackRadius, kPackWidth);
  std::shared_ptr<engine::Mesh> disc = BrakeDiscMesh(kPackRadius);
  std::shared_ptr<engine::Material> tyreMaterial = Paint("Tyre", {0.05F, 0.05F, 0.055F, 1.0F});
  std::shared_ptr<engine::Material> discMaterial =
      Paint("BrakeDisc", {0.3F, 0.3F, 0.32F, 1.0F}, 0.6F);
  std::shared_ptr<engine::Material> trim = Paint("Trim", {0.07F, 0.07F, 0.08F, 1.0F}, 0.2F);
  std::shared_ptr<engine::Material> headLamp = Paint("HeadLamp", {1.0F, 0.97F, 0.85F, 1.0F}, 0.9F);
  std::shared_ptr<engine::Material> tailLamp = Paint("TailLamp", {0.75F, 0.05F, 0.05F, 1.0F}, 0.6F);
  // The lamps at night: unlit, so they glow whatever light reaches them.
  std::shared_ptr<engine::Material> headGlow = Glow("HeadLampLit", {1.0F, 0.98F, 0.9F, 1.0F});
  std::shared_ptr<engine::Material> tailGlow = Glow("TailLampLit", {1.0F, 0.12F, 0.08F, 1.0F});
  // Bodies and windows run parallel to models_, so one index picks the model and both of its
  // meshes.
  std::vector<std::shared_ptr<engine::Mesh>> bodies;
  std::vector<std::shared_ptr<engine::Mesh>> windows;
  GameObject* source = nullptr;
  std::shared_ptr<const game::CarSoundSet> sounds = LoadCarSounds();
};

CarFactory::CarFactory()
    : models_(LoadAsset<CarModels>("Cars/CarModels").models),
      mechanics_(game::MechanicParts::Load("Cars/MechanicParts")),
      pack_(std::make_shared<game::WheelPacks>()),
      shared_(std::make_shared<Shared>()) {
  // A failed load of the mechanic parts shows up as a null pointer and not as an exception, so it
  // is turned into one here.
  if (!mechanics_) throw std::runtime_error("Car asset Cars/MechanicParts could not be loaded");
  if (models_.empty()) throw std::runtime_error("Cars/CarModels lists no car models");
  // Both meshes are pushed for each model in list order, which keeps the indices in step with
  // models_.
  for (const CarModel& model : models_) {
    shared_->bodies.push_back(CarBodyMesh(model));
    shared_->windows.push_back(CarWindowsMesh(model));
  }

  // The pack's source model, kept hidden in the scene: a tyre, a full- and a low-detail part
  // per rim model, and the disc, named the way AutoAssign sorts them.
  const WheelPackAsset rims = LoadAsset<WheelPackAsset>("Cars/WheelPack");
  GameObject& source = GameObject::Create("WheelPackSource");
  // Inactive, so the source parts serve only as material for the pack and are not seen in the
  // scene.
  source.SetActive(false);
  engine::Transform& root = source.transform();
  Skinned("Pneu", root, shared_->tyre, {shared_->tyreMaterial});
  for (const RimStyle& rim : rims.rims) {
    // One material serves both detail levels of a rim, so its colour does not change when the
    // detail does.
    auto material = Paint("Rim" + rim.name, rim.color, rim.reflex);
    // A rim called Star gives the parts Roda_Star_LOD0 and Roda_Star_LOD1. Only the first gets a
    // mesh with its own spokes; the second uses the one low-detail mesh common to all rims.
    Skinned("Roda_" + rim.name + "_LOD0", root,
            RimMesh(kPackRadius, kPackWidth, rim.spokes, rim.spokeWidth, rim.dish), {material});
    Skinned("Roda_" + rim.name + "_LOD1", root, shared_->rimLod, {material});
  }
  engine::SkinnedMeshRenderer& disc =
      Skinned("Disco", root, shared_->disc, {shared_->discMaterial});
  disc.gameObject().AddComponent<engine::MeshRenderer>();
  // The source must be set, with all its parts already in place, before AutoAssign goes through
  // it.
  pack_->wheelToAssign.Reset(&source);
  pack_->AutoAssign();
  // Build takes the first entry of this list without checking, so an empty pack has to stop here.
  if (pack_->wheels.empty()) throw std::runtime_error("Cars/WheelPack lists no rim models");
}

engine::GameObject& CarFactory::Build(int index, engine::Transform* parent) const {
  // The index is brought into the range of the model list first; the result then selects the
  // model, its two meshes and the effects' seed alike.
  const int which = game::Utilities::RangeClamp(static_cast<int>(models_.size()), index);
  const CarModel& m = models_[static_cast<std::size_t>(which)];
  const Shared& s = *shared_;
  // Creation steps wait for the whole car, so the controller finds its wheels.
  const engine::BuildScope build;
  GameObject& root = GameObject::Create(m.name, parent);
  auto& body = root.AddComponent<engine::Rigidbody>();
  // The weight comes from the model; the drag values are the same for all models.
  body.mass = m.mass;
  body.drag = 0.02F;
  body.angularDrag = 0.3F;

  // Colliders: the shell from sill to belt, the cabin above it.
  GameObject& shell = GameObject::Create("Shell", &root.transform());
  // With a sill at 0.2 and a belt at 0.9 the box is centred at 0.55 and is 0.7 high, so it ends
  // exactly where the cabin's box begins.
  shell.transform().SetLocalPosition({0.0F, 0.5F * (m.bodyBottom + m.beltHeight), 0.0F});
  shell.AddComponent<engine::BoxCollider>().size =
      Vector3{2.0F * m.halfWidth, m.beltHeight - m.bodyBottom, m.length};
  GameObject& cabin = GameObject::Create("Cabin", &root.transform());
  // A cabin from -1.4 to 0.6 gives a centre of -0.4 and a length of 2.0. Its width factor of 1.7
  // against the shell's 2.0 makes it 85 percent as wide.
  cabin.transform().SetLocalPosition(
      {0.0F, 0.5F * (m.beltHeight + m.roofHeight), 0.5F * (m.cabinRear + m.cabinFront)});
  cabin.AddComponent<engine::BoxCollider>().size =
      Vector3{1.7F * m.halfWidth, m.roofHeight - m.beltHeight, m.cabinFront - m.cabinRear};
  AddBodySensor(root, m);

  // An empty object that only marks a point; the controller receives its transform further down.
  GameObject& mass = GameObject::Create("CenterOfMass", &root.transform());
  mass.transform().SetLocalPosition({0.0F, 0.4F, 0.0F});
  GameObject& smoke = GameObject::Create("EngineDamage", &root.transform());
  // Just above the hood and 0.6 behind the nose: a car 4.4 long has it at z 1.6. It starts
  // inactive and is handed to the controller as engineDamage.
  smoke.transform().SetLocalPosition({0.0F, m.hoodHeight + 0.1F, 0.5F * m.length - 0.6F});
  smoke.SetActive(false);

  // Body and glass: the paint and the window tint are the renderers' own copies, set by
  // Customs from the record.
  engine::MeshRenderer& bodyRenderer =
      Plain("Body", root.transform(), s.bodies[static_cast<std::size_t>(which)],
            {Paint("CarPaint", m.items.colors.paint, 0.55F), s.trim, s.headLamp, s.tailLamp});
  engine::MeshRenderer& glass =
      Plain("Windows", root.transform(), s.windows[static_cast<std::size_t>(which)],
            {Paint("CarGlass", m.items.colors.windows, 0.9F)});

  // Lights: headlights with a flare, brake lights tagged; one spot light between the
  // headlights lights the road ahead at night (two would only spend the light budget twice).
  auto& lights = root.AddComponent<game::CarLights>();
  // The sign mirrors each lamp across the car's middle: a half width of 0.9 puts them at x -0.558
  // and 0.558. Headlights sit 0.03 ahead of the nose and brake lights 0.02 behind the tail, so the
  // body does not cover them.
  for (const float side : {-1.0F, 1.0F}) {
    GameObject& head = GameObject::Create("Headlight", &root.transform());
    head.transform().SetLocalPosition(
        {side * 0.62F * m.halfWidth, m.hoodHeight - 0.3F, 0.5F * m.length + 0.03F});
    auto& flare = head.AddComponent<engine::LensFlare>();
    flare.brightness = 0.35F;
    flare.color = Color{1.0F, 0.95F, 0.8F, 1.0F};
    auto& light = head.AddComponent<game::CarLight_Flare>();
    light.type = game::CarLightType::Farol;
    light.flare.Reset(&flare);
    head.AddComponent<game::HeadlightsLensFlare>();
    GameObject& brake = GameObject::Create("BrakeLight", &root.transform());
    brake.transform().SetLocalPosition(
        {side * 0.62F * m.halfWidth, m.trunkHeight - 0.25F, -0.5F * m.length - 0.02F});
    auto& tag = brake.AddComponent<game::CarLight>();
    tag.type = game::CarLightType::Freio;
    // Both kinds of light go into the same list and are told apart by their type.
    lights.tags.emplace_back(light);
    lights.tags.emplace_back(tag);
  }
  GameObject& beam = GameObject::Create("HeadlightBeam", &root.transform());
  beam.transform().SetLocalPosition({0.0F, m.hoodHeight - 0.2F, 0.5F * m.length + 0.1F});
  // Nine degrees about x tips the beam down towards the road: from a height of 0.75 its middle
  // meets flat ground about 4.7 ahead.
  beam.transform().SetLocalRotation(engine::Quaternion::Euler(9.0F, 0.0F, 0.0F));
  auto& spot = beam.AddComponent<engine::Light>();
  spot.type = engine::LightType::kSpot;
  spot.color = Color{1.0F, 0.95F, 0.82F, 1.0F};
  spot.intensity = 2.4F;
  spot.range = 38.0F;
  spot.spotAngle = 62.0F;
  // The beam starts switched off and is handed to CarLights through its headlight list.
  spot.SetEnabled(false);
  lights.headlights.emplace_back(spot);
  lights.body.Reset(&bodyRenderer);
  // These materials are shared by the factory's cars and must not be altered for a single one.
  lights.headGlow = s.headGlow;
  lights.tailGlow = s.tailGlow;

  auto& car = root.AddComponent<game::CustomCarController>();
  auto& manager = root.AddComponent<game::WheelManager>();
  // One factor for all axes, so a wheel 10 percent larger than the pack's radius is also 10
  // percent wider.
  const float scale = m.wheelRadius / kPackRadius;
  // Plain pointers, indexed like kWheelSpots, for the set-up steps after the loop; the wheel
  // objects belong to the car's tree.
  std::array<kit::Wheel*, 4> kitWheels{};
  for (std::size_t i = 0; i < kWheelSpots.size(); ++i) {
    const WheelSpot& spot = kWheelSpots[i];
    GameObject& object = GameObject::Create(spot.name, &root.transform());
    object.transform().SetLocalPosition(
        {spot.side * m.halfTrack, m.mountHeight, spot.axle * m.halfWheelbase});
    auto& collider = object.AddComponent<engine::WheelCollider>();
    // The physical wheel takes the model's radius directly, since the scale is applied only to the
    // look further down the tree.
    collider.radius = m.wheelRadius;
    auto& wheel = object.AddComponent<kit::Wheel>();
    kitWheels[i] = &wheel;
    GameObject& visual = GameObject::Create("Model", &object.transform());
    // The wheel is given the Model object to pose. Scale and half turn sit on a child of it, so
    // posing Model leaves them alone.
    wheel.visual.Reset(&visual.transform());
    // The meshes face +X: the left wheels are turned round so their rims face out too.
    GameObject& look = GameObject::Create("WheelLook", &visual.transform());
    look.transform().SetLocalScale({scale, scale, scale});
    if (spot.side < 0.0F)
      look.transform().SetLocalRotation(engine::Quaternion::Euler(0.0F, 180.0F, 0.0F));
    auto& conjunct = look.AddComponent<game::WheelConjunct>();
    conjunct.pack = pack_;
    conjunct.tire.Reset(&Skinned("Tyre", look.transform(), s.tyre, {s.tyreMaterial}));
    // The pack's first rim stands in until another is chosen; the constructor has made sure that
    // there is one.
    const game::WheelScheme& first = pack_->wheels.front();
    conjunct.rim.Reset(&Skinned("Rim", look.transform(), first.mesh, first.materials));
    conjunct.rimLOD1.Reset(&Skinned("RimLOD1", look.transform(), s.rimLod, first.materials));
    conjunct.disco.Reset(&Plain("Disc", look.transform(), s.disc, {s.discMaterial}));
    // Both lists are filled in the order of kWheelSpots, so an index means the same wheel in the
    // manager and in the controller.
    manager.wheels.emplace_back(conjunct);
    car.wheels.emplace_back(wheel);
  }
  manager.m_Wheels =
      game::WheelManager::Wheels{kitWheels[0], kitWheels[1], kitWheels[2], kitWheels[3]};
  // Drivable before the record is applied: the lowest tier's wheels and tyres, the model's
  // drive mode.
  const game::CarWheel& setUp = mechanics_->GetWheel(0);
  // Bounded by both sizes: a record with fewer than four entries leaves the remaining wheels as
  // they were created, and surplus entries are ignored.
  for (std::size_t i = 0; i < kitWheels.size() && i < setUp.content.size(); ++i) {
    setUp.content[i].FeedWheel(*kitWheels[i]);
  }
  const game::CarTire& tyres = mechanics_->GetTire(0);
  // Indices 0 and 1 are the front wheels and get the front tyre; 2 and 3 get the back tyre.
  for (std::size_t i = 0; i < kitWheels.size(); ++i) {
    (i < 2 ? tyres.frontTire : tyres.backTire).ApplyTo(*kitWheels[i]);
  }
  // Comes after m_Wheels is filled, so the manager already knows which wheel is at which corner.
  manager.SetDriveMode(m.items.driveMode);

  car.vehicleName = m.name;
  car.centerOfMass.Reset(&mass.transform());
  car.engineDamage.Reset(&smoke);
  car.firstPersonCameraPosition = Vector3{-0.35F, m.beltHeight + 0.2F, 0.0F};
  // The connector lies 0.2 behind the tail: a car 4.4 long has it at z -2.4.
  car.trailerConnectorPosition = Vector3{0.0F, 0.5F, -0.5F * m.length - 0.2F};
  car._maxCameraDistance = m.maxCameraDistance;
  car._maxCameraDistanceTrailer = m.maxCameraDistanceTrailer;
  // Drivable before the record is applied: the lowest tiers.
  car.engineConfig = mechanics_->GetEngine(0).content;
  car.gearboxConfig = mechanics_->GetTransmission(0).content;
  car.steerConfig = mechanics_->GetSteer(0).content;
  auto& damage = root.AddComponent<kit::DamageController>();
  // The filter starts with the mesh that all cars of this model from this factory share.
  damage.body.Reset(bodyRenderer.GetComponent<engine::MeshFilter>());
  // Adding 1 keeps the seed from being zero; model 0 gets 1. Two cars of the same model get equal
  // seeds but still have emitters of their own.
  AddEffects(root, car, static_cast<std::uint32_t>(which) + 1U);
  root.AddComponent<game::CarSounds>().sounds = shared_->sounds;

  auto& customs = root.AddComponent<game::Customs>();
  customs.SetId(m.id);
  customs.car.Reset(&car);
  customs.carDamage.Reset(&damage);
  customs.wheelManager.Reset(&manager);
  // A copy of the model's items, so each car starts from the same defaults and changes its own
  // set.
  customs.items = m.items;
  // Index 0 is the paint in the body's material list and the only material of the glass, the two
  // that Customs recolours.
  customs.chassis.emplace_back(bodyRenderer, 0);
  customs.windows.emplace_back(glass, 0);
  // The parts catalogue is shared and not copied, so it lives on for as long as a car still holds
  // it, even without the factory.
  customs.mechanics = mechanics_;
  return root;
}

}  // namespace content
