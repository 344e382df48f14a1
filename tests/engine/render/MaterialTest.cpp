/*
 * Checks copy-on-access for materials and meshes: asking a component for its own material or mesh
 * replaces the shared asset with a private copy, so edits do not reach other users of the asset.
 * The shared accessors return the current entries without copying and can be written through.
 * Writing a new asset there makes the next access copy again, while materials handed over through
 * SetMaterials are used directly. Most checks compare pointers, since identity tells a copy from
 * the original.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace {

using MaterialPtr = std::shared_ptr<engine::Material>;

class RendererMaterialsTest : public testing::Test {
 protected:
  // The members are initialised before this body runs, so `paint` and `flakes` already exist. Each
  // property kind gets a value here so that the copy can be checked for it.
  RendererMaterialsTest() {
    paint->SetColor(engine::Color::Red());
    paint->SetFloat("_Reflex", 0.5F);
    paint->SetTexture("_MainTex", flakes);
    paint->EnableKeyword("METALLIC_ON");
  }

  engine::MeshRenderer& NewRenderer(std::vector<MaterialPtr> slots) {
    auto& r = engine::GameObject::Create("body").AddComponent<engine::MeshRenderer>();
    // sharedMaterials() gives a reference to the renderer's own slots, so this assignment replaces
    // them.
    r.sharedMaterials() = std::move(slots);
    return r;
  }

  engine::Engine engine_;
  std::shared_ptr<engine::Texture> flakes = std::make_shared<engine::Texture>("flakes", 4, 4);
  MaterialPtr paint = std::make_shared<engine::Material>("CarPaint", "paint");
  MaterialPtr glass = std::make_shared<engine::Material>("CarGlass", "glass");
};

TEST_F(RendererMaterialsTest, MaterialsAreCopiedOnceAndTheSharedOnesStayUntouched) {
  engine::MeshRenderer& renderer = NewRenderer({paint, glass});
  // Held by value, so the comparison with a second call below tests the stored pointers and not
  // one list against itself.
  const std::vector<MaterialPtr> own = renderer.materials();
  ASSERT_EQ(own.size(), 2U);
  EXPECT_NE(own[0], paint);
  EXPECT_NE(own[1], glass);
  EXPECT_EQ(own[0]->shader, "CarPaint");
  EXPECT_EQ(own[0]->color(), engine::Color::Red());
  EXPECT_EQ(own[0]->GetFloat("_Reflex"), 0.5F);
  EXPECT_EQ(own[0]->mainTexture(), flakes);  // textures stay shared
  EXPECT_TRUE(own[0]->IsKeywordEnabled("METALLIC_ON"));

  own[0]->SetColor(engine::Color::Blue());
  own[0]->SetFloat("_Reflex", 1.0F);
  EXPECT_EQ(paint->color(), engine::Color::Red());
  EXPECT_EQ(paint->GetFloat("_Reflex"), 0.5F);

  EXPECT_EQ(renderer.materials(), own);  // no second copy
  EXPECT_EQ(renderer.material(), own[0]);
  EXPECT_EQ(renderer.sharedMaterials(), own);  // the renderer now draws its copies
}

TEST_F(RendererMaterialsTest, EachRendererGetsItsOwnCopy) {
  engine::MeshRenderer& a = NewRenderer({paint});
  engine::MeshRenderer& b = NewRenderer({paint});
  a.material()->SetColor(engine::Color::Green());
  // Reading the shared material must not trigger a copy.
  EXPECT_EQ(b.sharedMaterial(), paint);  // b has not asked for its own yet
  const MaterialPtr bOwn = b.material();
  EXPECT_NE(bOwn, a.material());
  EXPECT_NE(bOwn, paint);
  // Copied from `paint`, which stayed red when a's copy turned green.
  EXPECT_EQ(bOwn->color(), engine::Color::Red());
}

TEST_F(RendererMaterialsTest, EmptySlotStaysEmpty) {
  // Null slots must keep their place, because a slot is addressed by its index.
  engine::MeshRenderer& renderer = NewRenderer({nullptr, paint, nullptr});
  const auto& own = renderer.materials();
  ASSERT_EQ(own.size(), 3U);
  EXPECT_EQ(own[0], nullptr);
  EXPECT_NE(own[1], nullptr);
  EXPECT_EQ(own[2], nullptr);
  // material() means the first slot, so it is null here even though slot 1 is filled. With no
  // slots at all it is null too.
  EXPECT_EQ(renderer.material(), nullptr);
  EXPECT_EQ(NewRenderer({}).material(), nullptr);
}

TEST_F(RendererMaterialsTest, AssigningSharedMaterialsDropsTheCopies) {
  engine::MeshRenderer& renderer = NewRenderer({paint});
  const MaterialPtr firstCopy = renderer.material();
  firstCopy->SetColor(engine::Color::Blue());
  // A wheel switching rim models: new empty slots, then the new model's assets.
  renderer.sharedMaterials() = std::vector<MaterialPtr>(2);
  // Single slots are written through the reference, so no setter runs. The renderer has to notice
  // on the next access that these entries are not its copies.
  renderer.sharedMaterials()[0] = glass;
  renderer.sharedMaterials()[1] = paint;
  const auto& own = renderer.materials();
  EXPECT_NE(own[0], glass);
  // `firstCopy` keeps the old material alive, so a new one cannot reuse its address and this
  // comparison is reliable.
  EXPECT_NE(own[1], firstCopy);
  EXPECT_EQ(own[1]->color(), engine::Color::Red());
}

TEST_F(RendererMaterialsTest, MaterialsGivenAsOwnAreUsedAsTheyAre) {
  engine::MeshRenderer& renderer = NewRenderer({});
  const MaterialPtr mine = std::make_shared<engine::Material>("Unlit");
  // These already count as the renderer's own, so the next access must return `mine` and not a
  // copy.
  renderer.SetMaterials({mine, nullptr});
  EXPECT_EQ(renderer.material(), mine);
  EXPECT_EQ(renderer.materials()[1], nullptr);
}

TEST(RenderMeshFilterTest, MeshIsCopiedOnFirstAccess) {
  engine::Engine engine;
  auto asset = std::make_shared<engine::Mesh>();
  asset->vertices() = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  auto& filter = engine::GameObject::Create("rock").AddComponent<engine::MeshFilter>();
  filter.sharedMesh() = asset;
  const auto own = filter.mesh();
  EXPECT_NE(own, asset);
  // Editing the private mesh must leave the asset's vertex at the origin.
  own->vertices()[0] = {5, 5, 5};
  EXPECT_EQ(asset->vertices()[0], engine::Vector3::Zero());
  EXPECT_EQ(filter.mesh(), own);
  // As with materials, the copy takes the place of the shared asset in the filter.
  EXPECT_EQ(filter.sharedMesh(), own);
  filter.sharedMesh() = asset;  // a new asset: the next access copies again
  EXPECT_NE(filter.mesh(), own);
  EXPECT_EQ(filter.mesh()->vertices()[0], engine::Vector3::Zero());
}

}  // namespace
