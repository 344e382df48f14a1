/*
 * Turns a list of world points into one mesh of quads and discs. OnPopulateMesh compares the
 * current inputs with those of the kept mesh, calls Build when they differ, and hands out a copy
 * either way. Build maps each point through LocalPoint, then lays a quad per segment and calls
 * AddDisc at its end.
 */
#include "engine/ui/UiLineRenderer.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/core/math/MathUtil.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace engine {

Vector2 UiLineRenderer::LocalPoint(Vector3 world) const {
  // Height (world.y) is ignored. With offset (2, 2) and pivot (0.5, 0.5), world (10, 7, 4) lands
  // at (19, 7).
  const RectTransform* rt = rectTransform();
  const Vector2 pivot = rt != nullptr ? rt->pivot() : Vector2{0.5F, 0.5F};
  return {offset_.x * (world.x - pivot.x), offset_.y * (world.z - pivot.y)};
}

namespace {

constexpr int kDiscSteps = 2 * UiLineRenderer::kRoundSegments;

// Corners of the unit disc, worked out once: a long route has a disc at every point.
const std::array<Vector2, kDiscSteps>& UnitDisc() {
  static const std::array<Vector2, kDiscSteps> corners = [] {
    std::array<Vector2, kDiscSteps> out{};
    for (int i = 0; i < kDiscSteps; ++i) {
      const float a = 2.0F * kPi * static_cast<float>(i) / static_cast<float>(kDiscSteps);
      out[static_cast<std::size_t>(i)] = {std::cos(a), std::sin(a)};
    }
    return out;
  }();
  return corners;
}

}  // namespace

void UiLineRenderer::AddDisc(UiMesh& mesh, Vector2 centre, float radius) const {
  const Color c = color();
  const int middle = mesh.AddVertex(Vector3{centre.x, centre.y, 0.0F}, c, Vector2{0.5F, 0.5F});
  int previous = -1;
  int first = -1;
  for (const Vector2 corner : UnitDisc()) {
    const int v =
        mesh.AddVertex(Vector3{centre.x + radius * corner.x, centre.y + radius * corner.y, 0.0F}, c,
                       Vector2{0.5F, 0.5F});
    // The first corner has no predecessor, so eight corners give seven triangles here and the
    // closing one after the loop.
    if (previous >= 0) mesh.AddTriangle(middle, previous, v);
    if (first < 0) first = v;
    previous = v;
  }
  mesh.AddTriangle(middle, previous, first);
}

void UiLineRenderer::OnPopulateMesh(UiMesh& mesh) {
  const RectTransform* rt = rectTransform();
  // The points stay empty here, so the list is copied only after a rebuild.
  BuiltFrom now{
      {}, offset_, rt != nullptr ? rt->pivot() : Vector2{0.5F, 0.5F}, thickness_, color()};
  const bool same = hasBuilt_ && now.offset == builtFrom_.offset && now.pivot == builtFrom_.pivot &&
                    now.thickness == builtFrom_.thickness && now.color == builtFrom_.color &&
                    points_ == builtFrom_.points;
  if (!same) {
    Build(built_);
    now.points = points_;
    builtFrom_ = std::move(now);
    hasBuilt_ = true;
  }
  mesh = built_;
}

void UiLineRenderer::Build(UiMesh& mesh) const {
  mesh.Clear();
  // Written as a negation so that a NaN thickness also leaves the mesh empty.
  if (points_.empty() || !(thickness_ > 0.0F)) return;
  const float half = thickness_ * 0.5F;
  const Color c = color();
  Vector2 from = LocalPoint(points_.front());
  // A disc at every point joins the segments without gaps and rounds both ends; a single
  // point shows as a dot.
  AddDisc(mesh, from, half);
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const Vector2 to = LocalPoint(points_[i]);
    const Vector2 d = to - from;
    const float length = d.magnitude();
    // Repeated points would divide by a length of zero below.
    if (length > 1e-4F) {
      // Half-width normal, left of the direction of travel: d = (3, 4) with half = 4 gives (-3.2,
      // 2.4).
      const Vector2 n{-d.y / length * half, d.x / length * half};
      mesh.AddQuad({{from.x + n.x, from.y + n.y, 0.0F}, c, {0.0F, 1.0F}},
                   {{to.x + n.x, to.y + n.y, 0.0F}, c, {1.0F, 1.0F}},
                   {{to.x - n.x, to.y - n.y, 0.0F}, c, {1.0F, 0.0F}},
                   {{from.x - n.x, from.y - n.y, 0.0F}, c, {0.0F, 0.0F}});
      AddDisc(mesh, to, half);
    }
    from = to;
  }
}

}  // namespace engine
