#pragma once

#include <memory>

namespace engine {
class Mesh;
}

namespace content {

// Unit shapes built from code for scenes without modelled assets. Scale the transform for the
// size wanted; sharing one mesh between many objects lets the renderer batch them.

// A 1 m cube centred on the origin, flat normals, uvs 0..1 on every face.
std::shared_ptr<engine::Mesh> CubeMesh();
// A cylinder of 1 m diameter and 1 m height along Y, centred on the origin.
std::shared_ptr<engine::Mesh> CylinderMesh(int segments = 16);
// A flat square of `size` metres on the XZ plane facing up, uvs repeating `tiles` times.
std::shared_ptr<engine::Mesh> PlaneMesh(float size, float tiles);

}  // namespace content
