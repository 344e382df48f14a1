#include "engine/render/MeshDent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/render/Mesh.h"

namespace engine {

void DentMesh(Mesh& mesh, std::span<const Vector3> pristine, const Dent& dent,
              float maxDisplacement) {
  std::vector<Vector3>& vertices = mesh.vertices();
  if (pristine.size() != vertices.size()) {
    throw std::invalid_argument("A dent needs the undented position of every vertex");
  }
  const float radius = dent.radius;
  const float depth = std::min(dent.depth, maxDisplacement);
  const float length = dent.direction.magnitude();
  if (!(radius > 0.0F) || !(depth > 0.0F) || !(length > 0.0F) || !std::isfinite(length)) return;
  const Vector3 push = dent.direction / length;
  bool moved = false;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const float d = Vector3::Distance(pristine[i], dent.point);
    if (d >= radius) continue;
    const float x = d / radius;
    const float falloff = (1.0F - x * x) * (1.0F - x * x);  // smooth to zero at the rim
    const Vector3 offset = vertices[i] - pristine[i] + push * (depth * falloff);
    vertices[i] = pristine[i] + Vector3::ClampMagnitude(offset, maxDisplacement);
    moved = true;
  }
  if (!moved) return;
  if (!mesh.normals().empty()) mesh.RecalculateNormals();
  mesh.MarkEdited();
}

}  // namespace engine
