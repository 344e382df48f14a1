/*
 * Copies a mesh into GL buffers once and then draws ranges of it, instanced. The constructor
 * records the per-vertex layout and the index buffer in a vertex array and notes one index range
 * per sub-mesh. Bind points the per-instance attributes at the caller's buffer and leaves the
 * vertex array bound, so it has to come before Draw, which sets up no state of its own.
 * UpdateVertices rewrites part of the position and normal buffer in place.
 */
#include "engine/gl/GpuMesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/gl/Window.h"
#include "engine/render/Mesh.h"

namespace engine::gl {

namespace {

constexpr GLuint kPosition = 0;
constexpr GLuint kNormal = 1;
constexpr GLuint kUv = 2;
constexpr GLuint kColor = 3;
// A matrix attribute takes one location per column, so the next free one is 8. The constructor
// loops from here to kInstanceParams, so the per-instance locations must stay contiguous and come
// last.
constexpr GLuint kModel = 4;  // four columns: 4..7
constexpr GLuint kInstanceColor = 8;
constexpr GLuint kInstanceParams = 9;

// Interleaves six floats a vertex for the inclusive range first..last: 2..4 gives 18 floats. A
// vertex without a normal gets Up, so the layout stays whole when the normals array is short or
// empty.
std::vector<float> PositionsAndNormals(const Mesh& mesh, int first, int last) {
  const auto& v = mesh.vertices();
  const auto& n = mesh.normals();
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(last - first + 1) * 6);
  for (int i = first; i <= last; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Vector3 normal = k < n.size() ? n[k] : Vector3::Up();
    out.insert(out.end(), {v[k].x, v[k].y, v[k].z, normal.x, normal.y, normal.z});
  }
  return out;
}

}  // namespace

GpuMesh::GpuMesh(const Mesh& mesh, bool dynamic) : vertexCount_(mesh.vertexCount()) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &positions_);
  glGenBuffers(1, &attributes_);
  glGenBuffers(1, &indices_);
  // Bound before any attribute is set up, because the vertex array records each pointer together
  // with the buffer bound to GL_ARRAY_BUFFER at that moment.
  glBindVertexArray(vao_);

  const std::vector<float> pn =
      vertexCount_ > 0 ? PositionsAndNormals(mesh, 0, vertexCount_ - 1) : std::vector<float>{};
  glBindBuffer(GL_ARRAY_BUFFER, positions_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pn.size() * sizeof(float)), pn.data(),
               dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));

  std::vector<float> uc;
  uc.reserve(static_cast<std::size_t>(vertexCount_) * 6);
  const auto& uv = mesh.uv();
  const auto& colors = mesh.colors();
  for (std::size_t i = 0; i < static_cast<std::size_t>(vertexCount_); ++i) {
    // Missing uvs become zero and missing colours white, so every vertex still fills its six
    // floats.
    const Vector2 t = i < uv.size() ? uv[i] : Vector2{};
    const Color c = i < colors.size() ? colors[i] : Color::White();
    uc.insert(uc.end(), {t.x, t.y, c.r, c.g, c.b, c.a});
  }
  glBindBuffer(GL_ARRAY_BUFFER, attributes_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uc.size() * sizeof(float)), uc.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(kUv);
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));

  std::vector<unsigned> all;
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tris = mesh.GetTriangles(s);
    // Taken before the indices are appended, so the size so far is where this sub-mesh starts:
    // sub-meshes of 6 and 3 indices give {0, 6} and {6, 3}.
    ranges_.push_back({static_cast<int>(all.size()), static_cast<int>(tris.size())});
    for (const int i : tris)
      all.push_back(static_cast<unsigned>(i));
  }
  // The element buffer binding belongs to the vertex array, so this must happen while vao_ is
  // bound; Draw relies on it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(unsigned)),
               all.data(), GL_STATIC_DRAW);

  // A divisor of 1 advances these attributes once per instance instead of once per vertex. Their
  // pointers are left to Bind, since the instance buffer is not known yet.
  for (GLuint a = kModel; a <= kInstanceParams; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  // A bounding sphere around the box of the vertices: loose, but cheap and stable.
  if (vertexCount_ > 0) {
    Vector3 lo = mesh.vertices().front();
    Vector3 hi = lo;
    for (const Vector3& p : mesh.vertices()) {
      lo = Vector3::Min(lo, p);
      hi = Vector3::Max(hi, p);
    }
    // The radius is the distance to the farthest vertex, not the box's half diagonal: for vertices
    // at ±1 on x and y it is 1, not 1.41. An empty mesh keeps radius 0.
    center_ = (lo + hi) * 0.5F;
    for (const Vector3& p : mesh.vertices())
      radius_ = std::max(radius_, (p - center_).magnitude());
  }
}

GpuMesh::~GpuMesh() {
  if (!Window::HasCurrentContext()) return;  // the buffers went with the context
  glDeleteVertexArrays(1, &vao_);
  const GLuint buffers[] = {positions_, attributes_, indices_};
  glDeleteBuffers(3, buffers);
}

void GpuMesh::UpdateVertices(const Mesh& mesh, int first, int last) {
  // A mismatched mesh or range is ignored silently; going on would index outside the mesh's
  // vertices or the buffer, which is sized once in the constructor.
  if (mesh.vertexCount() != vertexCount_ || first > last || first < 0 || last >= vertexCount_) {
    return;
  }
  const std::vector<float> pn = PositionsAndNormals(mesh, first, last);
  glBindBuffer(GL_ARRAY_BUFFER, positions_);
  // The offset is in bytes: first = 10 starts at 10 * 6 * 4 = 240.
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * 6 * sizeof(float),
                  static_cast<GLsizeiptr>(pn.size() * sizeof(float)), pn.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GpuMesh::Bind(unsigned instances, std::size_t offset) const {
  glBindVertexArray(vao_);
  // Must precede the pointer calls, which capture the buffer bound here. With a stride of 96 bytes
  // (24 floats), an offset of 960 starts at the eleventh instance.
  glBindBuffer(GL_ARRAY_BUFFER, instances);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  for (GLuint column = 0; column < 4; ++column) {
    glVertexAttribPointer(
        kModel + column, 4, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(offset + std::size_t{column} * 4 * sizeof(float)));
  }
  glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset + offsetof(InstanceData, color)));
  glVertexAttribPointer(kInstanceParams, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset + offsetof(InstanceData, params)));
}

void GpuMesh::Draw(int subMesh, int instanceCount) const {
  // The index is not checked, so subMesh must be below subMeshCount().
  const Range r = range(subMesh);
  if (r.count == 0 || instanceCount <= 0) return;
  glDrawElementsInstanced(
      GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
      reinterpret_cast<const void*>(static_cast<std::size_t>(r.first) * sizeof(unsigned)),
      instanceCount);
}

void GpuMesh::Draw(int subMesh, int instanceCount, int firstTriangle, int triangles) const {
  const Range r = range(subMesh);
  // Both ends are clamped to the sub-mesh, so a request cannot run into its neighbour's indices.
  // With 12 indices, firstTriangle 3 and triangles 5 give first = 9 and count = min(15, 3) = 3; a
  // start past the end gives count 0 and draws nothing.
  const int first = std::clamp(firstTriangle * 3, 0, r.count);
  const int count = std::min(triangles * 3, r.count - first);
  if (count <= 0 || instanceCount <= 0) return;
  glDrawElementsInstanced(
      GL_TRIANGLES, count, GL_UNSIGNED_INT,
      reinterpret_cast<const void*>(static_cast<std::size_t>(r.first + first) * sizeof(unsigned)),
      instanceCount);
}

}  // namespace engine::gl
