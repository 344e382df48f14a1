#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/math/Vector3.h"

namespace engine {
class Mesh;
}

namespace engine::gl {

// Per-instance data of the scene shaders: the model matrix, the colour and x = metalness
// ("_Reflex"), y = receives shadows, z = unlit, w = textured.
struct InstanceData {
  float model[16];
  float color[4];
  float params[4];
};

// A mesh in GL buffers: positions and normals in one buffer (rewritten when a skinned mesh's
// pose changes), uvs and colours in another, one index range per sub-mesh. Needs a current GL
// context for its whole life.
class GpuMesh {
 public:
  struct Range {
    int first = 0;  // index into the index buffer
    int count = 0;
  };

  explicit GpuMesh(const Mesh& mesh, bool dynamic = false);
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  // Rewrites positions and normals of vertices first..last (inclusive) from `mesh`, which must
  // have this mesh's vertex count.
  void UpdateVertices(const Mesh& mesh, int first, int last);

  int vertexCount() const { return vertexCount_; }
  int subMeshCount() const { return static_cast<int>(ranges_.size()); }
  Range range(int subMesh) const { return ranges_[static_cast<std::size_t>(subMesh)]; }
  Vector3 boundsCenter() const { return center_; }  // object space
  float boundsRadius() const { return radius_; }

  // Binds the vertex array with its per-instance attributes reading `instances` from byte
  // `offset` on.
  void Bind(unsigned instances, std::size_t offset) const;
  void Draw(int subMesh, int instanceCount) const;
  // `triangles` of the sub-mesh from its triangle `firstTriangle` on.
  void Draw(int subMesh, int instanceCount, int firstTriangle, int triangles) const;

 private:
  unsigned vao_ = 0;
  unsigned positions_ = 0;   // position + normal, 6 floats a vertex
  unsigned attributes_ = 0;  // uv + colour, 6 floats a vertex
  unsigned indices_ = 0;
  int vertexCount_ = 0;
  std::vector<Range> ranges_;
  Vector3 center_;
  float radius_ = 0.0F;
};

}  // namespace engine::gl
