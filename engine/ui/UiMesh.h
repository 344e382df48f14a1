#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// One corner of a UI triangle, in the graphic's local space.
struct UiVertex {
  Vector3 position;
  Color color = Color::White();
  Vector2 uv;
};

// The triangles a graphic draws, built by Graphic::OnPopulateMesh for the renderer.
class UiMesh {
 public:
  // Adds a vertex and returns its index.
  int AddVertex(const UiVertex& vertex);
  int AddVertex(Vector3 position, Color color, Vector2 uv);
  // Throws std::out_of_range for an index that names no vertex.
  void AddTriangle(int a, int b, int c);
  // Four corners in order round the quad; two triangles.
  void AddQuad(const UiVertex& v0, const UiVertex& v1, const UiVertex& v2, const UiVertex& v3);
  void Clear();

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  std::vector<UiVertex>& vertices() { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<std::uint32_t> indices_;  // three per triangle
};

}  // namespace engine
