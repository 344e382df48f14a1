/*
 * Turns a line into coloured world-space triangles, appended to the caller's list without clearing
 * it. The points are first brought to world space and measured, then each gets a sideways offset
 * and a colour, and these per-point values are shared by the strip, the corner discs and the end
 * caps. Because neighbouring segments use the same offset at their common point, the strip's edges
 * meet there.
 */
#include "engine/gl/LineMesh.h"

#include <cmath>
#include <numbers>

#include "engine/render/LineRenderer.h"

namespace engine::gl {

namespace {

ColorVertex Make(Vector3 p, Color c) {
  return {p.x, p.y, p.z, c.r, c.g, c.b, c.a};
}

void Triangle(std::vector<ColorVertex>& out, Vector3 a, Vector3 b, Vector3 c, Color ca, Color cb,
              Color cc) {
  out.push_back(Make(a, ca));
  out.push_back(Make(b, cb));
  out.push_back(Make(c, cc));
}

// A half disc of `segments` wedges around `centre`, from `side` to -`side` through `outward`.
void Fan(std::vector<ColorVertex>& out, Vector3 centre, Vector3 side, Vector3 outward, int segments,
         Color color) {
  const float radius = side.magnitude();
  const Vector3 u = side.normalized();
  const Vector3 w = outward.normalized();
  Vector3 previous = centre + side;
  // There is one wedge more than `segments`: a value of 2 gives three triangles ending at 60, 120
  // and 180 degrees, the last exactly on -side.
  for (int i = 1; i <= segments + 1; ++i) {
    const float a =
        std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments + 1);
    const Vector3 next = centre + (u * std::cos(a) + w * std::sin(a)) * radius;
    Triangle(out, centre, previous, next, color, color, color);
    previous = next;
  }
}

}  // namespace

void AppendLineTriangles(const LineRenderer& line, const Matrix4& world, Vector3 cameraPosition,
                         Color tint, std::vector<ColorVertex>& out) {
  std::vector<Vector3> points;
  points.reserve(line.positions().size() + 1);
  for (const Vector3& p : line.positions()) {
    points.push_back(line.useWorldSpace ? p : world.MultiplyPoint(p));
  }
  // Repeating the first point makes the closing segment an ordinary one. With two points it would
  // only retrace the line, so they stay open.
  if (line.loop && points.size() > 2) points.push_back(points.front());
  if (points.size() < 2) return;

  std::vector<float> along(points.size(), 0.0F);  // metres from the start
  for (std::size_t i = 1; i < points.size(); ++i) {
    along[i] = along[i - 1] + Vector3::Distance(points[i - 1], points[i]);
  }
  const float length = along.back();
  // The third column of the matrix is the object's Z axis; normalizing takes out its scale.
  const Vector3 objectZ = Vector3{world.at(0, 2), world.at(1, 2), world.at(2, 2)}.normalized();

  // Each point's half-width offset across the strip.
  std::vector<Vector3> sides(points.size());
  std::vector<Color> colors(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector3 before = i > 0 ? points[i] - points[i - 1] : Vector3{};
    const Vector3 after = i + 1 < points.size() ? points[i + 1] - points[i] : Vector3{};
    // Adding unit directions gives the corner's bisector whatever the segment lengths: right then
    // up gives 45 degrees. At an open end one of the two is zero, so the tangent is that of the
    // single segment.
    Vector3 tangent = (before.normalized() + after.normalized()).normalized();
    // Where the line doubles straight back the unit directions cancel, so the longer segment
    // decides.
    if (tangent.sqrMagnitude() == 0.0F) tangent = (after + before).normalized();
    const Vector3 facing =
        line.alignment == LineAlignment::kView ? cameraPosition - points[i] : objectZ;
    Vector3 side = Vector3::Cross(tangent, facing).normalized();
    // A segment that points straight at the viewer has no sideways direction of its own, so world
    // up stands in for the facing.
    if (side.sqrMagnitude() == 0.0F) side = Vector3::Cross(tangent, Vector3::Up()).normalized();
    // Fractions follow distance, not point number: segments of 1 m and 3 m give 0, 0.25 and 1. If
    // all points coincide, t stays 0 instead of dividing by zero.
    const float t = length > 0.0F ? along[i] / length : 0.0F;
    sides[i] = side * (line.WidthAt(t) * 0.5F);
    colors[i] = Color::Lerp(line.startColor, line.endColor, t) * tint;
  }

  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3 a0 = points[i] - sides[i];
    const Vector3 a1 = points[i] + sides[i];
    const Vector3 b0 = points[i + 1] - sides[i + 1];
    const Vector3 b1 = points[i + 1] + sides[i + 1];
    // The two triangles share the diagonal a0-b1 and run the same way round, so both face the same
    // side.
    Triangle(out, a0, a1, b1, colors[i], colors[i], colors[i + 1]);
    Triangle(out, a0, b1, b0, colors[i], colors[i + 1], colors[i + 1]);
  }
  if (line.numCornerVertices > 0) {
    // A disc at each inner corner fills the wedge the strips leave open on the outside.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      const Vector3 along0 = (points[i] - points[i - 1]).normalized();
      // This half disc faces forward and the next one backward; together they cover the outside of
      // the bend whichever way the line turns.
      Fan(out, points[i], sides[i], along0, line.numCornerVertices, colors[i]);
      Fan(out, points[i], -sides[i], -along0, line.numCornerVertices, colors[i]);
    }
  }
  if (line.numCapVertices > 0 && !line.loop) {
    // Both caps take their outward direction away from the neighbouring point. A closed line has
    // no ends and gets none.
    Fan(out, points.front(), sides.front(), points.front() - points[1], line.numCapVertices,
        colors.front());
    const std::size_t last = points.size() - 1;
    Fan(out, points[last], sides[last], points[last] - points[last - 1], line.numCapVertices,
        colors[last]);
  }
}

}  // namespace engine::gl
