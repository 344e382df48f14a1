#pragma once

#include <span>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Curve.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class LineAlignment {
  kView,        // the strip turns to face the camera
  kTransformZ,  // the strip lies in the object's local XY plane, facing its Z axis
};

// A strip through points, drawn with the renderer's first material.
class LineRenderer : public Renderer {
 public:
  Curve widthCurve = Curve::Constant(1.0F);  // m, over the line's length 0..1
  float widthMultiplier = 1.0F;
  Color startColor = Color::White();
  Color endColor = Color::White();
  LineAlignment alignment = LineAlignment::kView;
  int numCornerVertices = 0;  // extra vertices rounding each corner
  int numCapVertices = 0;     // extra vertices rounding each end
  bool useWorldSpace = true;  // points in world space, else in the object's local space
  bool loop = false;          // joins the last point back to the first

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Keeps the first points; new ones are at the origin. Throws std::invalid_argument when
  // negative.
  void SetPositionCount(int count);
  // Throws std::out_of_range for an index outside 0..positionCount-1.
  void SetPosition(int index, Vector3 position);
  Vector3 GetPosition(int index) const;
  // Replaces every point; the count becomes the number given.
  void SetPositions(std::span<const Vector3> positions);
  const std::vector<Vector3>& positions() const { return positions_; }

  // Width at `t` of the line's length, 0..1: the curve times the multiplier.
  float WidthAt(float t) const { return widthCurve.Evaluate(t) * widthMultiplier; }

 private:
  void CheckIndex(int index) const;

  std::vector<Vector3> positions_;
};

}  // namespace engine
