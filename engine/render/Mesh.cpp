/*
 * Stores a mesh's vertex arrays, per-sub-mesh triangle lists and blend shapes, and checks that
 * they agree. Triangles and shapes are tested against the current vertex count before being
 * stored, so vertices have to be filled first. Because the accessors hand out the vertex arrays
 * for editing, a later resize can invalidate what was accepted; Validate repeats the tests over
 * the whole mesh, and RecalculateNormals runs it before following any index.
 */
#include "engine/render/Mesh.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine {
namespace {

// Optional attributes use an empty array to mean absent, so a partly filled one is rejected.
template <class T>
bool EmptyOrPerVertex(const std::vector<T>& values, std::size_t vertexCount) {
  return values.empty() || values.size() == vertexCount;
}

}  // namespace

// Sub-meshes that remain keep their triangles. Zero is accepted, but then even the default
// sub-mesh 0 of SetTriangles is out of range until the count is raised.
void Mesh::SetSubMeshCount(int count) {
  if (count < 0)
    throw std::invalid_argument(fmt::format("Mesh \"{}\": {} sub-meshes", name, count));
  subMeshes_.resize(static_cast<std::size_t>(count));
}

// Replaces the sub-mesh's whole list rather than appending. Every check runs before the final
// move, so a rejected list leaves the old triangles in place.
void Mesh::SetTriangles(std::vector<int> triangles, int subMesh) {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    throw std::out_of_range(
        fmt::format("Mesh \"{}\": sub-mesh {} of {}", name, subMesh, subMeshCount()));
  }
  // Seven indices leave a remainder of 1 and are refused; an empty list passes and empties the
  // sub-mesh.
  if (triangles.size() % 3 != 0) {
    throw std::invalid_argument(
        fmt::format("Mesh \"{}\": {} indices do not make whole triangles", name, triangles.size()));
  }
  for (const int index : triangles) {
    if (index < 0 || index >= vertexCount()) {
      throw std::invalid_argument(fmt::format("Mesh \"{}\": index {} is outside its {} vertices",
                                              name, index, vertexCount()));
    }
  }
  subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    throw std::out_of_range(
        fmt::format("Mesh \"{}\": sub-mesh {} of {}", name, subMesh, subMeshCount()));
  }
  return subMeshes_[static_cast<std::size_t>(subMesh)];
}

// Builds a new vector on each call. Indices are joined without an offset because all sub-meshes
// index the same vertex arrays.
std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  for (const auto& sub : subMeshes_)
    all.insert(all.end(), sub.begin(), sub.end());
  return all;
}

void Mesh::AddBlendShape(std::string shapeName, std::vector<Vector3> deltaVertices,
                         std::vector<Vector3> deltaNormals) {
  if (deltaVertices.size() != vertices_.size() ||
      !EmptyOrPerVertex(deltaNormals, vertices_.size())) {
    throw std::invalid_argument(fmt::format(
        "Mesh \"{}\": blend shape \"{}\" has {} vertex and {} normal deltas for {} vertices", name,
        shapeName, deltaVertices.size(), deltaNormals.size(), vertices_.size()));
  }
  blendShapes_.push_back(
      BlendShape{std::move(shapeName), std::move(deltaVertices), std::move(deltaNormals)});
}

const BlendShape& Mesh::GetBlendShape(int index) const {
  if (index < 0 || index >= blendShapeCount()) {
    throw std::out_of_range(
        fmt::format("Mesh \"{}\": blend shape {} of {}", name, index, blendShapeCount()));
  }
  return blendShapes_[static_cast<std::size_t>(index)];
}

// Names are compared exactly, in the order added. AddBlendShape accepts duplicates, and the first
// one is found here.
int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
  for (std::size_t i = 0; i < blendShapes_.size(); ++i) {
    if (blendShapes_[i].name == shapeName) return static_cast<int>(i);
  }
  return -1;
}

void Mesh::RecalculateNormals() {
  Validate();
  std::vector<Vector3> sums(vertices_.size());
  for (const auto& sub : subMeshes_) {
    // Testing i + 2 avoids the unsigned wrap-around that size() - 2 would give for an empty list.
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      const auto a = static_cast<std::size_t>(sub[i]);
      const auto b = static_cast<std::size_t>(sub[i + 1]);
      const auto c = static_cast<std::size_t>(sub[i + 2]);
      // The cross product's length is twice the face area, which weights larger faces more.
      const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      // Right triangles with legs of 2 and of 1 add vectors of length 4 and 1, so the first counts
      // four times as much at a shared vertex. Faces that use separate vertices at the same
      // position are not blended.
      sums[a] += face;
      sums[b] += face;
      sums[c] += face;
    }
  }
  for (Vector3& n : sums)
    n = n.normalized();
  normals_ = std::move(sums);
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  // Leaves one empty sub-mesh, as in a new mesh, so SetTriangles works again with its default
  // argument.
  subMeshes_.assign(1, {});
  blendShapes_.clear();
}

// Changes nothing and stops at the first mismatch. Its cost grows with the number of indices and
// shapes.
void Mesh::Validate() const {
  const std::size_t n = vertices_.size();
  if (!EmptyOrPerVertex(normals_, n) || !EmptyOrPerVertex(uv_, n) ||
      !EmptyOrPerVertex(colors_, n)) {
    throw std::logic_error(
        fmt::format("Mesh \"{}\": {} vertices but {} normals, {} uvs, {} colours", name, n,
                    normals_.size(), uv_.size(), colors_.size()));
  }
  for (const auto& sub : subMeshes_) {
    for (const int index : sub) {
      if (index < 0 || static_cast<std::size_t>(index) >= n) {
        throw std::logic_error(fmt::format(
            "Mesh \"{}\": triangle index {} is outside its {} vertices", name, index, n));
      }
    }
  }
  for (const BlendShape& shape : blendShapes_) {
    if (shape.deltaVertices.size() != n || !EmptyOrPerVertex(shape.deltaNormals, n)) {
      throw std::logic_error(fmt::format(
          "Mesh \"{}\": blend shape \"{}\" no longer fits its {} vertices", name, shape.name, n));
    }
  }
}

}  // namespace engine
