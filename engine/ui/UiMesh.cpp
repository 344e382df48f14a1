/*
 * Collects vertices and triangle indices in two lists. Triangles name vertices by position, so a
 * vertex must be added before a triangle uses it, and Clear empties both lists together.
 */
#include "engine/ui/UiMesh.h"

#include <stdexcept>
#include <string>

namespace engine {

int UiMesh::AddVertex(const UiVertex& vertex) {
  vertices_.push_back(vertex);
  return vertexCount() - 1;
}

int UiMesh::AddVertex(Vector3 position, Color color, Vector2 uv) {
  return AddVertex(UiVertex{position, color, uv});
}

void UiMesh::AddTriangle(int a, int b, int c) {
  // All three are checked before the first push, so a throw never leaves part of a triangle
  // behind.
  for (const int i : {a, b, c}) {
    if (i < 0 || i >= vertexCount()) {
      throw std::out_of_range("UiMesh: vertex " + std::to_string(i) + " outside 0.." +
                              std::to_string(vertexCount() - 1));
    }
  }
  indices_.push_back(static_cast<std::uint32_t>(a));
  indices_.push_back(static_cast<std::uint32_t>(b));
  indices_.push_back(static_cast<std::uint32_t>(c));
}

void UiMesh::AddQuad(const UiVertex& v0, const UiVertex& v1, const UiVertex& v2,
                     const UiVertex& v3) {
  const int first = AddVertex(v0);
  AddVertex(v1);
  AddVertex(v2);
  AddVertex(v3);
  // On an empty mesh the triangles are 0 1 2 and 2 3 0, sharing one diagonal.
  AddTriangle(first, first + 1, first + 2);
  AddTriangle(first + 2, first + 3, first);
}

void UiMesh::Clear() {
  vertices_.clear();
  indices_.clear();
}

}  // namespace engine
