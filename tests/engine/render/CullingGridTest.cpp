#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/math/Vector3.h"
#include "engine/render/CullingGrid.h"

namespace {

using engine::CullPlane;
using engine::CullVolume;
using engine::Vector3;

std::vector<int> BruteForce(const CullVolume& volume, const std::vector<Vector3>& centres,
                            const std::vector<float>& radii) {
  std::vector<int> seen;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    if (volume.Sees(centres[i], radii[i])) seen.push_back(static_cast<int>(i));
  }
  return seen;
}

CullPlane Facing(Vector3 normal, Vector3 through) {
  const Vector3 n = normal.normalized();
  return {n.x, n.y, n.z, -Vector3::Dot(n, through)};
}

// A camera at `eye` looking along `forward` (a view cone of about 60 degrees), as six planes.
CullVolume Camera(Vector3 eye, Vector3 forward, float drawDistance, float spread) {
  const Vector3 f = forward.normalized();
  const Vector3 right = Vector3::Cross(Vector3::Up(), f).normalized();
  const Vector3 up = Vector3::Cross(f, right);
  CullVolume v;
  v.position = eye;
  v.drawDistance = drawDistance;
  v.planes = {Facing(f * spread + right, eye), Facing(f * spread - right, eye),
              Facing(f * spread + up, eye),    Facing(f * spread - up, eye),
              Facing(f, eye + f * 0.3F),       Facing(-f, eye + f * 1500.0F)};
  return v;
}

// Whatever the view, the grid must give the very objects the one-by-one test accepts: props
// of all sizes over a 2 km city (some stacked on one spot, some on the cells' edges), views
// from the street and from above, sideways, straight down, with and without a draw distance,
// and the odd non-finite object.
TEST(CullingGridTest, AQueryReturnsExactlyWhatTheObjectByObjectTestAccepts) {
  std::mt19937 random(77);
  std::uniform_real_distribution<float> across(-1000.0F, 1000.0F);
  std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
  std::vector<Vector3> centres;
  std::vector<float> radii;
  for (int i = 0; i < 6000; ++i) {
    centres.push_back({across(random), std::fabs(unit(random)) * 40.0F, across(random)});
    radii.push_back(i % 50 == 0 ? 60.0F : 0.5F + std::fabs(unit(random)) * 8.0F);
  }
  for (int i = 0; i < 40; ++i) {  // one spot, and a row along a cell edge
    centres.push_back({125.0F, 1.0F, 125.0F});
    radii.push_back(2.0F);
    centres.push_back({62.5F, 0.0F, -1000.0F + 50.0F * static_cast<float>(i)});
    radii.push_back(0.0F);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  centres.push_back({nan, 0.0F, 0.0F});
  radii.push_back(1.0F);
  centres.push_back({0.0F, 0.0F, 0.0F});
  radii.push_back(inf);

  engine::CullingGrid grid;
  grid.Build(centres, radii);
  ASSERT_EQ(grid.size(), static_cast<int>(centres.size()));
  ASSERT_GT(grid.cellCount(), 100);

  std::vector<CullVolume> views;
  for (int i = 0; i < 300; ++i) {
    const Vector3 eye{across(random), 2.0F + std::fabs(unit(random)) * 300.0F, across(random)};
    Vector3 forward{unit(random), unit(random) * 0.6F, unit(random)};
    if (i % 25 == 0) forward = {0.01F, -1.0F, 0.0F};
    const float distance = i % 3 == 0 ? inf : 150.0F + std::fabs(unit(random)) * 1000.0F;
    views.push_back(Camera(eye, forward, distance, 0.6F + std::fabs(unit(random))));
  }
  // A shadow map's box: four sides and the two ends along a tilted sun.
  CullVolume sun;
  const Vector3 d = Vector3{0.3F, -1.0F, 0.4F}.normalized();
  const Vector3 side = Vector3::Cross(Vector3::Up(), d).normalized();
  const Vector3 up = Vector3::Cross(d, side);
  sun.planes = {Facing(side, -side * 60.0F), Facing(-side, side * 60.0F), Facing(up, -up * 60.0F),
                Facing(-up, up * 60.0F),     Facing(d, -d * 400.0F),      Facing(-d, d * 80.0F)};
  views.push_back(sun);
  CullVolume everything;
  for (CullPlane& p : everything.planes)
    p = {0, 0, 0, 1};
  views.push_back(everything);
  CullVolume strange = views.front();
  strange.drawDistance = -inf;
  views.push_back(strange);
  strange.drawDistance = nan;
  views.push_back(strange);

  std::size_t total = 0;
  for (std::size_t k = 0; k < views.size(); ++k) {
    std::vector<int> got;
    grid.Query(views[k], got);
    std::sort(got.begin(), got.end());
    const std::vector<int> expected = BruteForce(views[k], centres, radii);
    ASSERT_EQ(got, expected) << "view " << k;
    total += got.size();
  }
  EXPECT_GT(total, views.size() * 50) << "the views must see something to compare";
}

TEST(CullingGridTest, EmptyAndSingleObjectGrids) {
  engine::CullingGrid grid;
  CullVolume all;
  for (CullPlane& p : all.planes)
    p = {0, 0, 0, 1};
  std::vector<int> got;
  grid.Build({}, {});
  grid.Query(all, got);
  EXPECT_TRUE(got.empty());
  grid.Build({{5, 5, 5}}, {1.0F});
  grid.Query(all, got);
  EXPECT_EQ(got, std::vector<int>{0});
}

}  // namespace
