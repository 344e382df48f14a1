/*
 * Gathers positions and index lists, one list per sub-mesh, and copies them into a mesh at the
 * end. Vertices must be added before the triangles that use them, because the winding is decided
 * from the stored corner positions. Quads and boxes go through the single-triangle method, so they
 * share its facing test.
 */
#include "content/cars/MeshBuilder.h"

#include <array>

#include "engine/core/math/Vector2.h"
#include "engine/render/Mesh.h"

namespace content {

using engine::Vector3;

int MeshBuilder::AddVertex(Vector3 position) {
  vertices_.push_back(position);
  return static_cast<int>(vertices_.size()) - 1;
}

void MeshBuilder::AddTriangle(int a, int b, int c, Vector3 outward, int subMesh) {
  // Grows on demand; a jump from sub-mesh 0 to 2 leaves list 1 empty.
  if (static_cast<int>(triangles_.size()) <= subMesh) {
    triangles_.resize(static_cast<std::size_t>(subMesh) + 1);
  }
  const Vector3 pa = vertices_[static_cast<std::size_t>(a)];
  const Vector3 normal = Vector3::Cross(vertices_[static_cast<std::size_t>(b)] - pa,
                                        vertices_[static_cast<std::size_t>(c)] - pa);
  std::vector<int>& list = triangles_[static_cast<std::size_t>(subMesh)];
  // Corners (0,0,0), (1,0,0), (0,0,1) give the cross product (0,-1,0); with an upward hint the dot
  // product is -1, so b and c swap.
  if (Vector3::Dot(normal, outward) >= 0.0F) {
    list.insert(list.end(), {a, b, c});
  } else {
    list.insert(list.end(), {a, c, b});
  }
}

void MeshBuilder::AddQuad(int a, int b, int c, int d, Vector3 outward, int subMesh) {
  AddTriangle(a, b, c, outward, subMesh);
  AddTriangle(a, c, d, outward, subMesh);
}

void MeshBuilder::AddBox(Vector3 centre, Vector3 halfX, Vector3 halfY, Vector3 halfZ, int subMesh) {
  const std::array<std::array<Vector3, 3>, 3> axes{
      {{halfX, halfY, halfZ}, {halfY, halfZ, halfX}, {halfZ, halfX, halfY}}};
  for (const auto& axis : axes) {
    // Each face gets four vertices of its own, 24 per box, so normals are not averaged across the
    // edges.
    for (const float side : {1.0F, -1.0F}) {
      const Vector3 n = axis[0] * side;
      const Vector3 u = axis[1];
      const Vector3 v = axis[2];
      const int a = AddVertex(centre + n - u - v);
      const int b = AddVertex(centre + n + u - v);
      const int c = AddVertex(centre + n + u + v);
      const int d = AddVertex(centre + n - u + v);
      AddQuad(a, b, c, d, n, subMesh);
    }
  }
}

std::shared_ptr<engine::Mesh> MeshBuilder::Finish(const std::string& name, int subMeshes) const {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = name;
  mesh->vertices() = vertices_;
  mesh->uv().reserve(vertices_.size());
  for (const Vector3& v : vertices_)
    mesh->uv().push_back(engine::Vector2{v.x, v.z});
  mesh->SetSubMeshCount(subMeshes);
  // Lists numbered `subMeshes` or higher are left out of the mesh.
  for (std::size_t i = 0; i < triangles_.size() && static_cast<int>(i) < subMeshes; ++i) {
    mesh->SetTriangles(triangles_[i], static_cast<int>(i));
  }
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace content
