#pragma once

#include <span>

#include "engine/core/math/Vector3.h"

namespace engine {

class Mesh;

// One knock on a mesh, in the mesh's own space.
struct Dent {
  Vector3 point;         // m, where it struck
  Vector3 direction;     // unit, the way the surface is pushed (into the body)
  float depth = 0.0F;    // m at the centre
  float radius = 0.5F;   // m; nothing moves farther from the point than this
  float crumple = 0.0F;  // 0..1, share of the depth by which the panel buckles in creases
  float scuff = 0.0F;    // 0..1, how much the vertex colour darkens at the centre
};

// Pushes the vertices of `mesh` near the dent along its direction, by a smooth falloff of their
// distance from the point in `pristine` (the undented positions, one per vertex). Each vertex
// ends no farther than `maxDisplacement` from its pristine place. How far a vertex moves is a
// function of its pristine position alone, so vertices split at a hard edge move together and
// the surface never tears; triangles are left as they are. A crumpled dent buckles in a few
// creases across its bowl (a smooth function of the pristine position too), and a scuffed one
// darkens the vertex colours round the point (white where the mesh had none; the darkest of
// all knocks stays, so repeated blows never blacken a panel). Normals are recomputed when the
// mesh has them, so the light shows the dent. Marks the mesh edited. Throws std::invalid_argument
// when `pristine` does not match the vertex count.
void DentMesh(Mesh& mesh, std::span<const Vector3> pristine, const Dent& dent,
              float maxDisplacement);

}  // namespace engine
