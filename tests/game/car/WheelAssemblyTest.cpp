/*
 * Builds small wheel assemblies from meshes and materials made in code and checks how model,
 * colour, metalness and size spread over tyre and rims. Calls run from a WheelStyle through its
 * WheelManagers to each WheelConjunct, which takes its rim models from a shared WheelPacks. A
 * second fixture puts a WheelManager on a standard car to check suspension travel and driven
 * axles. The last test fills a pack by sorting a source hierarchy by part name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/car/WheelConjunct.h"
#include "game/car/WheelManager.h"
#include "game/car/WheelPacks.h"
#include "game/car/WheelStyle.h"
#include "kit/CarController.h"
#include "kit/StandardCar.h"
#include "tests/support/EngineFixture.h"

namespace game_car_tests {
namespace {

using engine::Color;

// With withKey the mesh gets one shape key that moves two corners outward by 0.1. Without it the
// mesh has no key at all, which the resize test needs for a part that cannot be sized.
std::shared_ptr<engine::Mesh> TriangleMesh(const std::string& name, bool withKey) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = name;
  mesh->vertices() = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh->SetTriangles({0, 1, 2});
  if (withKey) mesh->AddBlendShape("Size", {{0, 0, 0}, {0, 0.1F, 0}, {0, 0, 0.1F}});
  return mesh;
}

// Each call makes a new material, so no two slots share one by accident. White is the start
// colour, so any recolouring shows.
std::shared_ptr<engine::Material> Mat(const std::string& name, float reflex) {
  auto m = std::make_shared<engine::Material>("Default", name);
  m->SetColor(Color::White());
  m->SetFloat("_Reflex", reflex);
  return m;
}

// A wheel with tyre, rim and low-detail rim on a pack of four rim models; model i has
// i + 1 material slots and metalness 0.1 × i.
class WheelAssemblyTest : public testing_support::EngineTest {
 protected:
  WheelAssemblyTest() {
    for (int i = 0; i < 4; ++i) {
      game::WheelScheme scheme{TriangleMesh("Rim" + std::to_string(i), true), {}};
      for (int s = 0; s <= i; ++s) {
        scheme.materials.push_back(Mat("Rim" + std::to_string(i), 0.1F * static_cast<float>(i)));
      }
      // Added only after its slots are filled, because push_back stores a copy and later changes
      // to scheme would not reach the pack.
      pack->wheels.push_back(scheme);
    }
    engine::GameObject& object = engine::GameObject::Create("Wheel");
    wheel = &object.AddComponent<game::WheelConjunct>();
    wheel->pack = pack;
    wheel->tire.Reset(&Part("Tyre", TriangleMesh("Tyre", true)));
    // The rim starts out as model 0 of the pack. The low-detail rim has a material of its own with
    // metalness 0.3, outside every scheme.
    wheel->rim.Reset(&Part("Rim", pack->wheels[0].mesh));
    wheel->rim->sharedMaterials() = pack->wheels[0].materials;
    wheel->rimLOD1.Reset(&Part("RimLOD1", TriangleMesh("Lod", true)));
    wheel->rimLOD1->sharedMaterials() = {Mat("Lod", 0.3F)};
  }

  engine::SkinnedMeshRenderer& Part(const std::string& name, std::shared_ptr<engine::Mesh> mesh) {
    engine::GameObject& object = engine::GameObject::Create(name);
    auto& renderer = object.AddComponent<engine::SkinnedMeshRenderer>();
    renderer.sharedMesh() = std::move(mesh);
    return renderer;
  }

  // Its initialiser runs before the constructor body, which relies on the pack being there to
  // fill.
  std::shared_ptr<game::WheelPacks> pack = std::make_shared<game::WheelPacks>();
  game::WheelConjunct* wheel = nullptr;
};

TEST_F(WheelAssemblyTest, ModelIsClampedToThePackAndTakesTheSchemesMeshAndSlots) {
  struct Case {
    int asked;
    int used;
  };
  // Four models give the indices 0 to 3, so 4 and 10 end at 3 and -1 at 0. Model 3 brings four
  // slots and model 0 one, so the slot count shows whose materials the rim took.
  for (const Case c : {Case{4, 3}, Case{10, 3}, Case{-1, 0}, Case{2, 2}}) {
    EXPECT_EQ(wheel->Model(c.asked), c.used) << "Model(" << c.asked << ")";
    EXPECT_EQ(wheel->model(), c.used);
    EXPECT_EQ(wheel->rim->sharedMesh(), pack->wheels[static_cast<std::size_t>(c.used)].mesh);
    EXPECT_EQ(wheel->rim->sharedMaterials().size(), static_cast<std::size_t>(c.used + 1));
  }
  wheel->pack = std::make_shared<game::WheelPacks>();
  // std::out_of_range derives from std::logic_error, so a range error from the clamping would
  // satisfy this check too.
  EXPECT_THROW(wheel->Model(0), std::logic_error) << "an empty pack is an error";
}

TEST_F(WheelAssemblyTest, AModelSwitchKeepsTheColourButNotTheMetalness) {
  const Color red{1.0F, 0.0F, 0.0F, 1.0F};
  wheel->Metalness(0.9F);
  wheel->Color(red);
  EXPECT_EQ(wheel->rimLOD1->sharedMaterial()->GetColor("_Color"), red);
  EXPECT_FLOAT_EQ(wheel->rimLOD1->sharedMaterial()->GetFloat("_Reflex"), 0.9F);

  // Model gives the rim the scheme's materials and then puts the stored colour on them, but not
  // the stored metalness. Model 2 therefore shows 0.1 × 2 = 0.2.
  wheel->Model(2);
  const std::shared_ptr<engine::Material> rim = wheel->rim->sharedMaterial();
  EXPECT_EQ(rim->GetColor("_Color"), red) << "the new rim shows the kept colour";
  EXPECT_TRUE(wheel->rim->IsOwnMaterial(rim)) << "coloured on a per-object copy";
  EXPECT_EQ(pack->wheels[2].materials[0]->GetColor("_Color"), Color::White())
      << "the pack's material is untouched";
  EXPECT_FLOAT_EQ(rim->GetFloat("_Reflex"), 0.2F) << "the scheme's own metalness";
  // Model leaves the low-detail rim's metalness alone, so after a switch the two rims can differ,
  // here 0.2 against 0.9. Call Metalness after Model to give both the same value.
  EXPECT_FLOAT_EQ(wheel->rimLOD1->sharedMaterial()->GetFloat("_Reflex"), 0.9F);
}

TEST_F(WheelAssemblyTest, StartShowsTyreAndBothRims) {
  // All three are hidden first, so finding them active after one frame proves that the component
  // switched them on.
  for (engine::SkinnedMeshRenderer* part :
       {wheel->tire.Get(), wheel->rim.Get(), wheel->rimLOD1.Get()}) {
    part->gameObject().SetActive(false);
  }
  Step();
  for (engine::SkinnedMeshRenderer* part :
       {wheel->tire.Get(), wheel->rim.Get(), wheel->rimLOD1.Get()}) {
    EXPECT_TRUE(part->gameObject().activeSelf()) << part->gameObject().name;
  }
}

TEST_F(WheelAssemblyTest, ResizeSetsShapeKeyZeroToSizeTimesHundredAndSkipsWhatIsMissing) {
  // Size 1.2 gives a weight of 120, so the weight is not capped at 100. The closing 0 shows that a
  // size can be taken back completely.
  for (const float size : {0.5F, 1.2F, 0.0F}) {
    wheel->Resize(size);
    for (const engine::SkinnedMeshRenderer* part :
         {wheel->tire.Get(), wheel->rim.Get(), wheel->rimLOD1.Get()}) {
      EXPECT_FLOAT_EQ(part->GetBlendShapeWeight(0), size * 100.0F) << part->gameObject().name;
    }
  }
  // A tyre modelled without the key and no low-detail rim: no error.
  wheel->tire->sharedMesh() = TriangleMesh("Plain", false);
  wheel->rimLOD1.Reset();
  EXPECT_NO_THROW(wheel->Resize(0.7F));
  // The rim still gets its weight, so a part that is missing or has no key does not stop the
  // others.
  EXPECT_FLOAT_EQ(wheel->rim->GetBlendShapeWeight(0), 70.0F);
}

class WheelManagerTest : public testing_support::EngineTest {
 protected:
  WheelManagerTest() {
    car = kit::BuildStandardCar().GetComponent<kit::CarController>();
    manager = &car->gameObject().AddComponent<game::WheelManager>();
    // The order matters: entries 0 and 1 are treated as the front axle, 2 and 3 as the rear.
    manager->m_Wheels = {car->wheels[0], car->wheels[1], car->wheels[2], car->wheels[3]};
  }
  kit::CarController* car = nullptr;
  game::WheelManager* manager = nullptr;
};

TEST_F(WheelManagerTest, SuspensionIsClampedOnAllFourColliders) {
  struct Case {
    float asked;
    float set;
  };
  // The limits are 0.015 and 2. NaN compares false with every number, so a plain pair of less-than
  // and greater-than checks would let it through to the colliders; it has to end at the lower
  // limit.
  for (const Case c : {Case{5.0F, 2.0F}, Case{0.0F, 0.015F}, Case{0.2F, 0.2F}, Case{-1.0F, 0.015F},
                       Case{std::numeric_limits<float>::quiet_NaN(), 0.015F}}) {
    manager->SetSuspension(c.asked);
    for (const auto& wheel : car->wheels) {
      EXPECT_FLOAT_EQ(wheel->collider()->suspensionDistance, c.set) << "asked " << c.asked;
    }
  }
}

TEST_F(WheelManagerTest, DriveModeDecidesTheDrivenAxle) {
  struct Case {
    game::DriveMode mode;
    bool front;
    bool rear;
  };
  // The modes run on the same car, so RWD must also clear the front flags that FWD has just set,
  // and AWD must set them again.
  for (const Case c :
       {Case{game::DriveMode::FWD, true, false}, Case{game::DriveMode::RWD, false, true},
        Case{game::DriveMode::AWD, true, true}}) {
    manager->SetDriveMode(c.mode);
    EXPECT_EQ(manager->driveMode, c.mode);
    EXPECT_EQ(car->wheels[0]->DriveWheel, c.front);
    EXPECT_EQ(car->wheels[1]->DriveWheel, c.front);
    EXPECT_EQ(car->wheels[2]->DriveWheel, c.rear);
    EXPECT_EQ(car->wheels[3]->DriveWheel, c.rear);
  }
}

TEST_F(WheelAssemblyTest, ManagerAndStyleSkipEmptyEntriesAndReachEveryWheel) {
  engine::GameObject& other = engine::GameObject::Create("Other");
  // Has a pack but neither tyre nor rims, so every call that reaches it has to cope with unset
  // parts.
  auto& second = other.AddComponent<game::WheelConjunct>();
  second.pack = pack;
  engine::GameObject& carA = engine::GameObject::Create("CarA");
  auto& a = carA.AddComponent<game::WheelManager>();
  // The empty entry comes first, so a loop that stopped at it would never reach the real wheel.
  a.wheels = {engine::Ref<game::WheelConjunct>(), engine::Ref<game::WheelConjunct>(*wheel)};
  engine::GameObject& carB = engine::GameObject::Create("CarB");
  auto& b = carB.AddComponent<game::WheelManager>();
  b.wheels = {engine::Ref<game::WheelConjunct>(second)};

  game::WheelStyle& style = carA.AddComponent<game::WheelStyle>();
  style.managers = {engine::Ref<game::WheelManager>(a), engine::Ref<game::WheelManager>(),
                    engine::Ref<game::WheelManager>(b)};
  style.ChangeWheels(7);
  // The manager stores the model really used, 3, and not the 7 that was asked for.
  EXPECT_EQ(a.model, 3);
  EXPECT_EQ(b.model, 3);
  EXPECT_EQ(second.model(), 3);
  const Color blue{0.0F, 0.0F, 1.0F, 1.0F};
  style.ChangeWheelColors(blue);
  EXPECT_EQ(second.color, blue);
  EXPECT_EQ(wheel->rim->sharedMaterial()->GetColor("_Color"), blue);
  style.ChangeWheelSizes(0.25F);
  EXPECT_FLOAT_EQ(wheel->tire->GetBlendShapeWeight(0), 25.0F);
}

TEST_F(WheelAssemblyTest, AutoAssignSortsTheSourceModelByName) {
  engine::GameObject& source = engine::GameObject::Create("Source");
  const auto part = [&](const std::string& name, engine::Transform& parent) -> engine::GameObject& {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    auto& renderer = object.AddComponent<engine::SkinnedMeshRenderer>();
    renderer.sharedMesh() = TriangleMesh(name, true);
    renderer.sharedMaterials() = {Mat(name, 0.5F)};
    return object;
  };
  part("Pneu_A", source.transform());
  // Serves both as a part and as a parent. Its own name fits no category, so it must be left out
  // while the rim beneath it is still found.
  engine::GameObject& group = part("Group", source.transform());
  group.SetActive(false);  // inactive parts count too
  part("Roda_Sport_LOD0", group.transform());
  part("Roda_Sport_LOD1", source.transform());
  part("Roda_Classic_LOD0", source.transform());
  part("roda_lower_LOD0", source.transform());  // case matters
  engine::GameObject& disc = part("Disco", source.transform());
  disc.AddComponent<engine::MeshRenderer>();

  game::WheelPacks assigned;
  // Without the emptying, this leftover entry would make the size 3 below.
  assigned.wheels.push_back({});  // emptied first
  assigned.wheelToAssign.Reset(&source);
  assigned.AutoAssign();
  ASSERT_EQ(assigned.wheels.size(), 2U);
  // This rim lies one level deeper than Roda_Classic_LOD0 and still comes first, so the walk goes
  // down through Group before it moves on to the later siblings.
  EXPECT_EQ(assigned.wheels[0].mesh->name, "Roda_Sport_LOD0") << "hierarchy order";
  EXPECT_EQ(assigned.wheels[1].mesh->name, "Roda_Classic_LOD0");
  EXPECT_EQ(assigned.wheels[1].materials.size(), 1U);
  ASSERT_TRUE(assigned.tire);
  EXPECT_EQ(assigned.tire->gameObject().name, "Pneu_A");
  ASSERT_TRUE(assigned.disco);
  EXPECT_EQ(assigned.disco->gameObject().name, "Disco");
}

}  // namespace
}  // namespace game_car_tests
