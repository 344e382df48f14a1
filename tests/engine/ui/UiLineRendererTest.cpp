/*
 * Checks how world points become local 2D points and how a list of them becomes a triangle mesh of
 * a given thickness. The shape is judged by sampling: Covers() asks whether a point lies in some
 * triangle, so the tests do not depend on how the line is split up. The last test changes one
 * input after another on a single line, so its steps build on each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLineRenderer.h"
#include "engine/ui/UiMesh.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class UiLineRendererTest : public ui_testing::UiTest {
 protected:
  engine::UiLineRenderer& Line(Vector2 pivot) {
    engine::RectTransform& rt = Rect("Route", {0, 0}, {1024, 1024});
    rt.SetPivot(pivot);
    return rt.gameObject().AddComponent<engine::UiLineRenderer>();
  }
};

// Twice the signed area of the triangle o, a, b: positive for a counter-clockwise turn, zero when
// the three are in line.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether any triangle of the mesh covers the point.
bool Covers(const engine::UiMesh& mesh, Vector2 p) {
  const auto& v = mesh.vertices();
  const auto& idx = mesh.indices();
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vector2 a{v[idx[i]].position.x, v[idx[i]].position.y};
    const Vector2 b{v[idx[i + 1]].position.x, v[idx[i + 1]].position.y};
    const Vector2 c{v[idx[i + 2]].position.x, v[idx[i + 2]].position.y};
    const float d1 = Cross(a, b, p);
    const float d2 = Cross(b, c, p);
    const float d3 = Cross(c, a, p);
    const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    // Signs that agree mean inside or on an edge, for either winding. A triangle whose corners all
    // coincide gives three zeros and so counts as covering every point, which lets an EXPECT_FALSE
    // catch it.
    if (!(hasNeg && hasPos)) return true;
  }
  return false;
}

TEST_F(UiLineRendererTest, WorldPointsMapFromXAndZByOffsetAroundTheNormalisedPivot) {
  struct Case {
    Vector2 pivot;
    Vector3 world;
    Vector2 local;
  };
  // Each expected point is (x - pivot.x) * 2 and (z - pivot.y) * 3: in the second row (10 - 0.5) *
  // 2 = 19 and (20 - 0.5) * 3 = 58.5. The rectangle's size of 1024 plays no part.
  const Case cases[] = {
      {{0, 0}, {10, 99, 20}, {20, 60}},  // height is ignored
      {{0.5F, 0.5F}, {10, 0, 20}, {19, 58.5F}},
      {{0, 1}, {-10, 0, 20}, {-20, 57}},
  };
  for (const Case& c : cases) {
    engine::UiLineRenderer& line = Line(c.pivot);
    line.offset() = {2, 3};
    const Vector2 local = line.LocalPoint(c.world);
    EXPECT_FLOAT_EQ(local.x, c.local.x);
    EXPECT_FLOAT_EQ(local.y, c.local.y);
  }
}

TEST_F(UiLineRendererTest, TheMeshCoversThePolylineAtItsThicknessWithRoundJoins) {
  engine::UiLineRenderer& line = Line({0, 0});
  line.thickness() = 10;
  line.color() = engine::Color::Red();
  line.points() = {{0, 0, 0}, {100, 0, 0}, {100, 0, 50}};
  const engine::UiMesh mesh = line.BuildMesh();
  // Half the thickness is 5. (103, -3) is 4.24 from the corner but outside the strips of both
  // segments, so the join has to cover it; (-4, 0) and (100, 54) lie past the two ends.
  for (const Vector2 inside : {Vector2{50, 0}, Vector2{50, 4.5F}, Vector2{100, 25},
                               Vector2{103, -3}, Vector2{-4, 0}, Vector2{100, 54}}) {
    EXPECT_TRUE(Covers(mesh, inside)) << inside.x << ", " << inside.y;
  }
  for (const Vector2 outside : {Vector2{50, 6}, Vector2{50, -6}, Vector2{94, 25}, Vector2{106, 25},
                                Vector2{-6, 0}, Vector2{100, 56}, Vector2{50, 25}}) {
    EXPECT_FALSE(Covers(mesh, outside)) << outside.x << ", " << outside.y;
  }
  for (const engine::UiVertex& v : mesh.vertices())
    EXPECT_EQ(v.color, engine::Color::Red());
}

TEST_F(UiLineRendererTest, EmptySinglePointAndRepeatedPoints) {
  engine::UiLineRenderer& line = Line({0, 0});
  line.thickness() = 10;
  EXPECT_EQ(line.BuildMesh().triangleCount(), 0);
  line.points() = {{30, 0, 40}};
  const engine::UiMesh dot = line.BuildMesh();
  EXPECT_TRUE(Covers(dot, {30, 40}));
  // A single point becomes a dot of radius 5, so 6 above it is bare.
  EXPECT_FALSE(Covers(dot, {30, 46}));
  // The same point twice in a row (a route of one waypoint, a stalled car) draws no stray
  // triangles and no NaN corners.
  line.points() = {{0, 0, 0}, {0, 0, 0}, {50, 0, 0}, {50, 0, 0}};
  const engine::UiMesh repeated = line.BuildMesh();
  for (const engine::UiVertex& v : repeated.vertices()) {
    EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
  }
  EXPECT_TRUE(Covers(repeated, {25, 0}));
  EXPECT_FALSE(Covers(repeated, {25, 6}));
  line.thickness() = 0;
  EXPECT_EQ(line.BuildMesh().triangleCount(), 0);
}

// The mesh is kept between frames; every input it was built from must still show at once.
TEST_F(UiLineRendererTest, AKeptMeshFollowsEveryChangeOfWhatItWasBuiltFrom) {
  engine::UiLineRenderer& line = Line({0, 0});
  line.thickness() = 10;
  line.points() = {{0, 0, 0}, {100, 0, 0}};
  ASSERT_TRUE(Covers(line.BuildMesh(), {50, 0}));
  EXPECT_TRUE(Covers(line.BuildMesh(), {50, 0})) << "built again from nothing changed";

  // Comparing the number of points alone would keep the old mesh here; their values count too.
  line.points()[1] = {0, 0, 100};  // moved in place, same length
  EXPECT_FALSE(Covers(line.BuildMesh(), {50, 0}));
  EXPECT_TRUE(Covers(line.BuildMesh(), {0, 50}));

  line.offset() = {2, 2};
  // Doubling stretches the line to y 200; before, it ended at 100.
  EXPECT_TRUE(Covers(line.BuildMesh(), {0, 150}));

  line.thickness() = 40;
  EXPECT_TRUE(Covers(line.BuildMesh(), {15, 100}));

  line.color() = engine::Color::Blue();
  EXPECT_EQ(line.BuildMesh().vertices().front().color, engine::Color::Blue());

  line.rectTransform()->SetPivot({0.5F, 0.5F});  // the pivot shifts every point by (−1, −1)
  EXPECT_TRUE(Covers(line.BuildMesh(), {-1, 149}));
  // The line now runs at x -1 and reaches 20 to each side, up to x 19, so 25 is bare.
  EXPECT_FALSE(Covers(line.BuildMesh(), {25, 0}));

  line.points().clear();
  EXPECT_EQ(line.BuildMesh().triangleCount(), 0);
}

}  // namespace
