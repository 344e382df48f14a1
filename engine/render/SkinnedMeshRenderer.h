#pragma once

#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

// Draws a shared mesh deformed by this renderer's own blend-shape weights (the wheels' size
// keys). Bones are not modelled: the mesh follows the object's transform.
class SkinnedMeshRenderer : public Renderer {
 public:
  // The mesh asset, assignable; weights stay by index and are cut to its shape count.
  std::shared_ptr<Mesh>& sharedMesh() { return sharedMesh_; }
  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }

  // Weight in percent (100 = the shape in full) of shape `index` of the mesh; other renderers of
  // the same mesh keep their own. Throws std::out_of_range for an index outside the mesh's
  // shapes (or without a mesh).
  void SetBlendShapeWeight(int index, float weightPercent);
  float GetBlendShapeWeight(int index) const;

  // Writes the current pose into `out`: the mesh with every shape's deltas × weight ÷ 100 added
  // to positions and normals (normals renormalised), and no shapes of its own. `out` keeps its
  // name; without a mesh it is left empty.
  void BakeMesh(Mesh& out) const;

 private:
  void CheckIndex(int index) const;

  std::shared_ptr<Mesh> sharedMesh_;
  mutable std::vector<float> weights_;  // percent, by shape index; missing entries are 0
};

}  // namespace engine
