/*
 * Copies a render mesh's vertices and triangles into a new collision mesh that several colliders
 * can share.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/render/Mesh.h"

namespace engine {

std::shared_ptr<const CollisionMesh> CollisionMesh::FromMesh(const Mesh& mesh) {
  auto out = std::make_shared<CollisionMesh>();
  out->vertices = mesh.vertices();
  out->triangles = mesh.triangles();
  return out;
}

}  // namespace engine
