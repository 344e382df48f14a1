/*
 * Keeps blend-shape weights per renderer and bakes them into a separate mesh. The weight list
 * grows only when a weight is set, so it may be shorter than the shape list, and absent entries
 * read as 0.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"

namespace engine {

void SkinnedMeshRenderer::CheckIndex(int index) const {
  const int count = sharedMesh_ != nullptr ? sharedMesh_->blendShapeCount() : 0;
  if (index < 0 || index >= count) {
    throw std::out_of_range(
        fmt::format("SkinnedMeshRenderer \"{}\": blend shape {} of {}", name(), index, count));
  }
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weightPercent) {
  CheckIndex(index);
  const auto i = static_cast<std::size_t>(index);
  // Setting shape 3 first creates four entries, the three before it at 0.
  if (weights_.size() <= i) weights_.resize(i + 1, 0.0F);
  weights_[i] = weightPercent;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  CheckIndex(index);
  const auto i = static_cast<std::size_t>(index);
  return i < weights_.size() ? weights_[i] : 0.0F;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  // Set aside because assigning the whole mesh also overwrites the name.
  std::string keptName = std::move(out.name);
  if (sharedMesh_ == nullptr) {
    out = Mesh();
    out.name = std::move(keptName);
    return;
  }
  const Mesh& source = *sharedMesh_;
  // Guarantees that each shape has one delta per vertex, which the unchecked indexing below relies
  // on.
  source.Validate();
  out = source;
  out.ClearBlendShapes();
  out.name = std::move(keptName);
  // A mesh swapped for one with fewer shapes leaves weights that no longer apply.
  if (weights_.size() > static_cast<std::size_t>(source.blendShapeCount())) {
    weights_.resize(static_cast<std::size_t>(source.blendShapeCount()));
  }
  bool normalsMoved = false;
  for (std::size_t s = 0; s < weights_.size(); ++s) {
    // A weight of 50 gives 0.5, so a delta of 0.2 moves a vertex by 0.1. Nothing is clamped: 150
    // overshoots the shape and negative weights reverse it.
    const float w = weights_[s] / 100.0F;
    if (w == 0.0F) continue;
    const BlendShape& shape = source.GetBlendShape(static_cast<int>(s));
    for (std::size_t v = 0; v < shape.deltaVertices.size(); ++v) {
      out.vertices()[v] += shape.deltaVertices[v] * w;
    }
    if (shape.deltaNormals.empty() || out.normals().empty()) continue;
    for (std::size_t v = 0; v < shape.deltaNormals.size(); ++v) {
      out.normals()[v] += shape.deltaNormals[v] * w;
    }
    normalsMoved = true;
  }
  // Summed deltas change the length of normals; without any, the source's normals stay exactly as
  // they were.
  if (normalsMoved) {
    for (Vector3& n : out.normals())
      n = n.normalized();
  }
}

}  // namespace engine
