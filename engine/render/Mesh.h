#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// One shape key: per-vertex offsets that apply in full at weight 100.
struct BlendShape {
  std::string name;
  std::vector<Vector3> deltaVertices;  // m, one per vertex
  std::vector<Vector3> deltaNormals;   // one per vertex, or empty
};

// Geometry asset, shared by std::shared_ptr: vertex arrays, triangle lists per sub-mesh (one
// material slot each) and blend shapes. A copy is a deep copy.
class Mesh {
 public:
  std::string name;

  // Vertex arrays. normals, uv and colors are either empty or one per vertex.
  std::vector<Vector3>& vertices() { return vertices_; }  // m, object space
  const std::vector<Vector3>& vertices() const { return vertices_; }
  std::vector<Vector3>& normals() { return normals_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  std::vector<Vector2>& uv() { return uv_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  std::vector<Color>& colors() { return colors_; }
  const std::vector<Color>& colors() const { return colors_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  // Grows with empty sub-meshes or drops the last ones.
  void SetSubMeshCount(int count);
  // Three vertex indices per triangle. Throws std::out_of_range for a sub-mesh outside
  // 0..subMeshCount-1 and std::invalid_argument for a count not divisible by three or an index
  // outside the vertices.
  void SetTriangles(std::vector<int> triangles, int subMesh = 0);
  const std::vector<int>& GetTriangles(int subMesh) const;
  // Every sub-mesh's triangles, in sub-mesh order.
  std::vector<int> triangles() const;

  int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
  // Throws std::invalid_argument unless there is one vertex delta per vertex and the normal
  // deltas are empty or as many.
  void AddBlendShape(std::string shapeName, std::vector<Vector3> deltaVertices,
                     std::vector<Vector3> deltaNormals = {});
  // Throws std::out_of_range for an index outside 0..blendShapeCount-1.
  const BlendShape& GetBlendShape(int index) const;
  // -1 when there is no shape of that name.
  int GetBlendShapeIndex(std::string_view shapeName) const;
  void ClearBlendShapes() { blendShapes_.clear(); }

  // Smooth normals from the triangles, each face weighted by its area.
  void RecalculateNormals();
  // Tells the renderer that vertex values were edited in place (a dent): a small edit can
  // escape the sample it checks, the count cannot.
  void MarkEdited() { ++edits_; }
  std::uint64_t edits() const { return edits_; }
  // Removes all geometry and shapes; keeps the name.
  void Clear();
  // Throws std::logic_error when arrays edited through the accessors no longer agree with the
  // vertex count (the renderer checks before drawing).
  void Validate() const;

 private:
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color> colors_;
  std::vector<std::vector<int>> subMeshes_ = std::vector<std::vector<int>>(1);
  std::vector<BlendShape> blendShapes_;
  std::uint64_t edits_ = 0;
};

}  // namespace engine
