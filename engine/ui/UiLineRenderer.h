#pragma once

#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiMesh.h"

namespace engine {

// A polyline through world points seen from above: point (x, y, z) is drawn at
// (offset.x × (x − pivot.x), offset.y × (z − pivot.y)) pixels from the rectangle's pivot, where
// pivot is the rectangle's normalised pivot. Set `offset` and the rectangle's place so the line
// lands on the map it is drawn over. Segments are `thickness` wide with round joins and caps.
// The mesh is kept and built again only when the points, offset, thickness, colour or pivot
// change (a long route is redrawn every frame but changes a few times a second at most), so a
// changed point list still shows on the next frame.
class UiLineRenderer : public Graphic {
 public:
  static constexpr int kRoundSegments = 4;  // triangles in a half turn of a join or cap

  std::vector<Vector3>& points() { return points_; }
  const std::vector<Vector3>& points() const { return points_; }
  Vector2& offset() { return offset_; }
  Vector2 offset() const { return offset_; }
  float& thickness() { return thickness_; }  // pixels of the rectangle

  // Where a world point is drawn, in pixels from the pivot.
  Vector2 LocalPoint(Vector3 world) const;

 protected:
  void OnPopulateMesh(UiMesh& mesh) override;

 private:
  // What the kept mesh was built from.
  struct BuiltFrom {
    std::vector<Vector3> points;
    Vector2 offset;
    Vector2 pivot;
    float thickness = 0.0F;
    Color color;
  };

  void AddDisc(UiMesh& mesh, Vector2 centre, float radius) const;
  void Build(UiMesh& mesh) const;

  std::vector<Vector3> points_;
  Vector2 offset_{1.0F, 1.0F};
  float thickness_ = 8.0F;
  UiMesh built_;
  BuiltFrom builtFrom_;
  bool hasBuilt_ = false;
};

}  // namespace engine
