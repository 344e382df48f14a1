/*
 * Checks the rules a mesh keeps between vertices, triangles and blend shapes, then how a skinned
 * renderer bakes a weighted pose from them. The mesh setters check against the current vertices,
 * but vertices can be edited directly, and Validate catches what that breaks. In the skinning
 * tests several renderers may share one mesh, while each keeps its own weights. BakeMesh adds the
 * weighted deltas to the shared vertices and normals and writes the result into a separate mesh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

using engine::Vector3;

// The winding 0, 1, 2 makes the face look towards -z, as the normals test below shows for the same
// three points.
engine::Mesh Triangle() {
  engine::Mesh m;
  m.name = "tri";
  m.vertices() = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  m.SetTriangles({0, 1, 2});
  return m;
}

TEST(MeshTest, TrianglesAreCheckedAgainstTheVertices) {
  engine::Mesh m = Triangle();
  // Three separate rules: the count must be a multiple of three, an index must be below the vertex
  // count, and it must not be negative.
  EXPECT_THROW(m.SetTriangles({0, 1}), std::invalid_argument);
  EXPECT_THROW(m.SetTriangles({0, 1, 3}), std::invalid_argument);
  EXPECT_THROW(m.SetTriangles({0, 1, -1}), std::invalid_argument);
  EXPECT_THROW(m.SetTriangles({0, 1, 2}, 1), std::out_of_range);
  EXPECT_THROW(static_cast<void>(m.GetTriangles(1)), std::out_of_range);
  m.SetSubMeshCount(2);
  m.SetTriangles({2, 1, 0}, 1);
  // The submeshes are joined in order. Submesh 0 still holds its first triangle, so the failed
  // calls above changed nothing.
  EXPECT_EQ(m.triangles(), (std::vector<int>{0, 1, 2, 2, 1, 0}));
  EXPECT_NO_THROW(m.Validate());
  // Leaves two vertices while the triangles still refer to index 2.
  m.vertices().pop_back();  // edited behind the triangles' back
  EXPECT_THROW(m.Validate(), std::logic_error);
}

TEST(MeshTest, BlendShapesNeedOneDeltaPerVertex) {
  engine::Mesh m = Triangle();
  EXPECT_THROW(m.AddBlendShape("short", {{0, 1, 0}}), std::invalid_argument);
  // Normal deltas may be left out, as for "size" below, but when given they need one per vertex as
  // well.
  EXPECT_THROW(m.AddBlendShape("normals", std::vector<Vector3>(3), std::vector<Vector3>(2)),
               std::invalid_argument);
  m.AddBlendShape("size", std::vector<Vector3>(3));
  // Index 0 shows that the two rejected shapes were not stored.
  EXPECT_EQ(m.GetBlendShapeIndex("size"), 0);
  EXPECT_EQ(m.GetBlendShapeIndex("other"), -1);
  EXPECT_THROW(static_cast<void>(m.GetBlendShape(1)), std::out_of_range);
}

TEST(MeshTest, RecalculatedNormalsAverageTheFacesAtAVertex) {
  engine::Mesh m;
  // Two faces folded at the edge 0-1: one facing -z, one facing -x.
  m.vertices() = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  // Vertices 0 and 1 belong to both faces, 2 and 3 to one each, so the last two keep a plain face
  // normal.
  m.SetTriangles({0, 1, 2, 0, 3, 1});
  m.RecalculateNormals();
  ASSERT_EQ(m.normals().size(), 4U);
  EXPECT_TRUE(engine::Approximately(m.normals()[2], {0, 0, -1}));
  EXPECT_TRUE(engine::Approximately(m.normals()[3], {-1, 0, 0}));
  // The sum of (0, 0, -1) and (-1, 0, 0) has length sqrt(2), so each part becomes about -0.707.
  const float h = 1.0F / std::sqrt(2.0F);
  EXPECT_TRUE(engine::Approximately(m.normals()[0], {-h, 0, -h}));
}

class SkinnedMeshRendererTest : public testing::Test {
 protected:
  SkinnedMeshRendererTest() {
    wheel->name = "wheel";
    wheel->vertices() = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    wheel->normals() = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    wheel->uv() = {{0, 0}, {1, 0}, {0, 1}};
    wheel->SetTriangles({0, 2, 1});
    wheel->AddBlendShape("grow", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    // Moves no vertex and changes the normals only: at full weight (0, 0, -1) + (0, 2, 1) = (0, 2,
    // 0).
    wheel->AddBlendShape("tilt", std::vector<Vector3>(3), {{0, 2, 1}, {0, 2, 1}, {0, 2, 1}});
  }

  engine::SkinnedMeshRenderer& NewRenderer() {
    auto& r = engine::GameObject::Create("tire").AddComponent<engine::SkinnedMeshRenderer>();
    r.sharedMesh() = wheel;
    return r;
  }

  engine::Engine engine_;
  std::shared_ptr<engine::Mesh> wheel = std::make_shared<engine::Mesh>();
};

TEST_F(SkinnedMeshRendererTest, WeightsAreKeptPerRenderer) {
  engine::SkinnedMeshRenderer& a = NewRenderer();
  engine::SkinnedMeshRenderer& b = NewRenderer();
  a.SetBlendShapeWeight(0, 50.0F);
  b.SetBlendShapeWeight(1, 100.0F);
  EXPECT_EQ(a.GetBlendShapeWeight(0), 50.0F);
  EXPECT_EQ(a.GetBlendShapeWeight(1), 0.0F);
  EXPECT_EQ(b.GetBlendShapeWeight(0), 0.0F);
  EXPECT_EQ(b.GetBlendShapeWeight(1), 100.0F);

  engine::Mesh bakedA;
  a.BakeMesh(bakedA);
  // Weight 50 applies half of the delta: 1 + 0.5 * 2 = 2.
  EXPECT_EQ(bakedA.vertices()[1], (Vector3{2, 0, 0}));
  EXPECT_EQ(bakedA.vertices()[2], (Vector3{0, 2, 0}));
  EXPECT_EQ(bakedA.normals()[0], (Vector3{0, 0, -1}));
  engine::Mesh bakedB;
  b.BakeMesh(bakedB);
  EXPECT_EQ(bakedB.vertices()[1], (Vector3{1, 0, 0}));
  EXPECT_TRUE(engine::Approximately(bakedB.normals()[0], {0, 1, 0}));  // (0,2,0) renormalised
  EXPECT_EQ(wheel->vertices()[1], (Vector3{1, 0, 0}));  // the shared mesh is untouched
}

TEST_F(SkinnedMeshRendererTest, BakedMeshIsThePoseWithoutShapes) {
  engine::SkinnedMeshRenderer& r = NewRenderer();
  r.SetBlendShapeWeight(0, -50.0F);  // weights are not clamped: the art may push past 0..100
  engine::Mesh out;
  out.name = "baked";
  // Old geometry in the target must be replaced, while its name is kept.
  out.vertices() = {{9, 9, 9}};
  r.BakeMesh(out);
  EXPECT_EQ(out.name, "baked");
  EXPECT_EQ(out.blendShapeCount(), 0);
  EXPECT_EQ(out.vertexCount(), 3);
  // 1 + (-0.5) * 2 = 0; a weight clamped at 0 would leave the vertex at 1.
  EXPECT_EQ(out.vertices()[1], (Vector3{0, 0, 0}));
  EXPECT_EQ(out.uv(), wheel->uv());
  EXPECT_EQ(out.triangles(), (std::vector<int>{0, 2, 1}));

  r.sharedMesh() = nullptr;
  // Without a mesh the bake must empty the target rather than leave the previous pose in it.
  r.BakeMesh(out);
  EXPECT_EQ(out.vertexCount(), 0);
}

TEST_F(SkinnedMeshRendererTest, ShapeIndexOutsideTheMeshThrows) {
  engine::SkinnedMeshRenderer& r = NewRenderer();
  EXPECT_THROW(r.SetBlendShapeWeight(2, 10.0F), std::out_of_range);
  EXPECT_THROW(r.SetBlendShapeWeight(-1, 10.0F), std::out_of_range);
  // Stored for a shape that the next mesh does not have, to see what becomes of a leftover weight.
  r.SetBlendShapeWeight(1, 30.0F);
  auto plain = std::make_shared<engine::Mesh>(Triangle());
  r.sharedMesh() = plain;
  EXPECT_THROW(static_cast<void>(r.GetBlendShapeWeight(1)), std::out_of_range);
  engine::Mesh out;
  EXPECT_NO_THROW(r.BakeMesh(out));  // the old weight does not reach the new mesh
  EXPECT_EQ(out.vertices(), plain->vertices());
  r.sharedMesh() = nullptr;
  EXPECT_THROW(r.SetBlendShapeWeight(0, 10.0F), std::out_of_range);
}

}  // namespace
