#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Vector3.h"

namespace engine {
class Mesh;
}

namespace content {

// Collects triangles for the procedural car parts. Each triangle is turned to face along an
// outward hint, so shapes can be written without minding the winding; shared vertices give
// smooth shading, separate ones hard edges.
class MeshBuilder {
 public:
  int AddVertex(engine::Vector3 position);
  // One triangle, wound so that its front faces along `outward`.
  void AddTriangle(int a, int b, int c, engine::Vector3 outward, int subMesh = 0);
  // Two triangles a-b-c, a-c-d.
  void AddQuad(int a, int b, int c, int d, engine::Vector3 outward, int subMesh = 0);
  // A box around `centre` with half extents along three axes, hard edges.
  void AddBox(engine::Vector3 centre, engine::Vector3 halfX, engine::Vector3 halfY,
              engine::Vector3 halfZ, int subMesh = 0);
  const std::vector<engine::Vector3>& vertices() const { return vertices_; }

  // The mesh with smooth normals, uvs from x/z, and `subMeshes` triangle lists.
  std::shared_ptr<engine::Mesh> Finish(const std::string& name, int subMeshes = 1) const;

 private:
  std::vector<engine::Vector3> vertices_;
  std::vector<std::vector<int>> triangles_;
};

}  // namespace content
