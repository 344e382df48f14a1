#pragma once

#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/gl/Matrix4.h"

namespace engine {
class LineRenderer;
}

namespace engine::gl {

// A world-space vertex of the colour program.
struct ColorVertex {
  float x, y, z;
  float r, g, b, a;
};

// Appends the triangles of `line`'s strip: its width along the length from the width curve,
// its colour from start to end colour times `tint`, facing the camera or the object's Z axis,
// with round ends of numCapVertices and rounded corners of numCornerVertices. `world` is the
// object's (interpolated) matrix, used for points in local space and the object's Z axis.
void AppendLineTriangles(const LineRenderer& line, const Matrix4& world, Vector3 cameraPosition,
                         Color tint, std::vector<ColorVertex>& out);

}  // namespace engine::gl
