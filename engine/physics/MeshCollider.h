#pragma once

#include <memory>
#include <vector>

#include "engine/core/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

class Mesh;

// Triangles for a MeshCollider: vertex positions in the object's local space and three
// indices per triangle. Shared between colliders; replace the pointer to change a mesh.
struct CollisionMesh {
  std::vector<Vector3> vertices;  // local, m
  std::vector<int> triangles;     // three vertex indices per triangle

  // The vertices and the triangles of every sub-mesh of a render mesh.
  static std::shared_ptr<const CollisionMesh> FromMesh(const Mesh& mesh);
};

// A triangle mesh. Without a body it is an exact static surface (roads, buildings). On a
// body it collides as the convex hull of its vertices; set `convex` to say that is meant
// (otherwise a warning is logged once). Invalid triangles are skipped with an error line.
class MeshCollider final : public Collider {
 public:
  std::shared_ptr<const CollisionMesh> sharedMesh;
  bool convex = false;  // collide as the convex hull (needed on moving bodies)
};

}  // namespace engine
