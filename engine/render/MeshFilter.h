#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace engine {

class Mesh;

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
 public:
  // The mesh asset, assignable.
  std::shared_ptr<Mesh>& sharedMesh() { return sharedMesh_; }
  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
  // The filter's own mesh: the asset is copied on first access and the copy takes its place, so
  // editing it leaves the asset alone. Null without a mesh.
  std::shared_ptr<Mesh> mesh();
  // Takes `own` as the filter's own mesh, not copied.
  void SetMesh(std::shared_ptr<Mesh> own);

 private:
  std::shared_ptr<Mesh> sharedMesh_;
  std::weak_ptr<Mesh> own_;
};

}  // namespace engine
