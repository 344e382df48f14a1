/*
 * Finds which bounding spheres a view volume sees without testing each one. Build copies the
 * spheres, sorts the finite ones by their cell over x and z, and gives each occupied cell a box
 * round its spheres. Query then classifies each box and takes, drops or tests its contents. A cell
 * is only a range into one shared index array, so the arrays belong together and Build refills
 * them as a set.
 */
#include "engine/render/CullingGrid.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Bounds the counting array in Build at 128 × 128 + 1 entries, however small a cell size is asked
// for.
constexpr int kMaxCellsASide = 128;
constexpr float kCellsASide = 32.0F;  // cells across the wider side when none is asked for

bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Rounding room for the box tests, so a cell is only taken or dropped whole when every one of
// its objects would surely get the same answer from CullVolume::Sees.
float Slack(Vector3 min, Vector3 max, float offset) {
  // Rounding error grows with the size of the coordinates, so the margin does too: a box reaching
  // 99 m with offset 0 gets 1e-4 × 100 = 0.01 m.
  const float reach = std::max({std::fabs(min.x), std::fabs(min.y), std::fabs(min.z),
                                std::fabs(max.x), std::fabs(max.y), std::fabs(max.z)});
  return 1e-4F * (1.0F + reach + std::fabs(offset));
}

}  // namespace

// A point is in view when −w <= x, y, z <= w in clip space, so row 3 plus row 0 gives the left
// plane and row 3 minus row 0 the right one; rows 1 and 2 give bottom, top, near and far.
std::array<CullPlane, 6> CullVolume::PlanesOf(const float* m) {
  // Row r, column c of a column-major matrix.
  const auto at = [m](int r, int c) { return m[c * 4 + r]; };
  std::array<CullPlane, 6> planes;
  for (int i = 0; i < 3; ++i) {
    for (int sign = 0; sign < 2; ++sign) {
      const float s = sign == 0 ? 1.0F : -1.0F;
      CullPlane p{at(3, 0) + s * at(i, 0), at(3, 1) + s * at(i, 1), at(3, 2) + s * at(i, 2),
                  at(3, 3) + s * at(i, 3)};
      const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
      // With unit normals Distance gives a true distance, which Sees can compare with a radius. A
      // zero normal stays undivided.
      if (length > 0.0F) p = {p.a / length, p.b / length, p.c / length, p.d / length};
      planes[static_cast<std::size_t>(i) * 2 + static_cast<std::size_t>(sign)] = p;
    }
  }
  return planes;
}

bool CullVolume::Sees(Vector3 centre, float radius) const {
  if (Vector3::Distance(centre, position) - radius > drawDistance) return false;
  return std::all_of(planes.begin(), planes.end(),
                     [&](const CullPlane& p) { return p.Distance(centre) >= -radius; });
}

void CullingGrid::Clear() {
  centres_.clear();
  radii_.clear();
  cells_.clear();
  order_.clear();
  invalid_.clear();
}

void CullingGrid::Build(const std::vector<Vector3>& centres, const std::vector<float>& radii,
                        float cellSize) {
  Clear();
  centres_ = centres;
  radii_ = radii;
  // A missing radius counts as 0 and surplus ones are dropped, so one index fits both arrays.
  radii_.resize(centres_.size(), 0.0F);
  float minX = std::numeric_limits<float>::max();
  float minZ = minX;
  float maxX = std::numeric_limits<float>::lowest();
  float maxZ = maxX;
  std::vector<std::uint32_t> valid;
  valid.reserve(centres_.size());
  for (std::size_t i = 0; i < centres_.size(); ++i) {
    const float r = radii_[i];
    // A non-finite centre has no cell and a non-finite radius would spoil its cell's box, so these
    // stay out of the grid but keep their index.
    if (!Finite(centres_[i]) || !std::isfinite(r)) {
      invalid_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    valid.push_back(static_cast<std::uint32_t>(i));
    minX = std::min(minX, centres_[i].x);
    maxX = std::max(maxX, centres_[i].x);
    minZ = std::min(minZ, centres_[i].z);
    maxZ = std::max(maxZ, centres_[i].z);
  }
  if (valid.empty()) return;
  // The floor of 1 keeps the cell size above zero when all centres coincide.
  const float extent = std::max({maxX - minX, maxZ - minZ, 1.0F});
  float cell = cellSize > 0.0F ? cellSize : extent / kCellsASide;
  // Widens a cell too small for the limit: over an extent of 640, a requested 2 becomes 640 / 127,
  // about 5.04.
  cell = std::max(cell, extent / static_cast<float>(kMaxCellsASide - 1));
  const auto side = [&](float span) {
    // The extra cell holds centres on the far edge: a span of 640 with cells of 20 gives 33,
    // indexes 0 to 32.
    return std::clamp(static_cast<int>(span / cell) + 1, 1, kMaxCellsASide);
  };
  const int nx = side(maxX - minX);
  const int nz = side(maxZ - minZ);
  const auto key = [&](Vector3 c) {
    const int ix = std::clamp(static_cast<int>((c.x - minX) / cell), 0, nx - 1);
    const int iz = std::clamp(static_cast<int>((c.z - minZ) / cell), 0, nz - 1);
    return iz * nx + ix;
  };
  // Counting sort of the objects by cell.
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(nx) * nz + 1, 0);
  // Counts go one slot up, so that after the running sum counts[k] is where cell k starts and
  // counts[k + 1] where it ends. Cells of 2, 0 and 3 objects give 0, 2, 0, 3 and then 0, 2, 2, 5.
  for (const std::uint32_t i : valid)
    ++counts[static_cast<std::size_t>(key(centres_[i])) + 1];
  for (std::size_t k = 1; k < counts.size(); ++k)
    counts[k] += counts[k - 1];
  order_.resize(valid.size());
  // The write positions advance in a copy, as counts must still give the cell ranges below.
  std::vector<std::uint32_t> fill(counts.begin(), counts.end() - 1);
  for (const std::uint32_t i : valid)
    order_[fill[static_cast<std::size_t>(key(centres_[i]))]++] = i;
  for (std::size_t k = 0; k + 1 < counts.size(); ++k) {
    if (counts[k + 1] == counts[k]) continue;
    Cell c;
    c.first = counts[k];
    c.count = counts[k + 1] - counts[k];
    c.min = Vector3{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
    c.max = -c.min;
    for (std::uint32_t j = c.first; j < c.first + c.count; ++j) {
      const Vector3 p = centres_[order_[j]];
      const float r = radii_[order_[j]];
      // The box grows by the radii, so it may overlap its neighbours; a sphere is filed once, by
      // its centre, and still cannot be missed.
      c.min = Vector3::Min(c.min, p - Vector3{r, r, r});
      c.max = Vector3::Max(c.max, p + Vector3{r, r, r});
    }
    cells_.push_back(c);
  }
}

CullingGrid::Side CullingGrid::Classify(const CullVolume& volume, const Cell& cell) {
  bool inside = true;
  for (const CullPlane& p : volume.planes) {
    // The box corner farthest along the normal and the one farthest against it.
    const Vector3 far{p.a >= 0.0F ? cell.max.x : cell.min.x, p.b >= 0.0F ? cell.max.y : cell.min.y,
                      p.c >= 0.0F ? cell.max.z : cell.min.z};
    const Vector3 near{p.a >= 0.0F ? cell.min.x : cell.max.x, p.b >= 0.0F ? cell.min.y : cell.max.y,
                       p.c >= 0.0F ? cell.min.z : cell.max.z};
    const float slack = Slack(cell.min, cell.max, p.d);
    // The box holds its spheres whole, so if even its innermost corner lies behind one plane, none
    // of them can pass.
    if (p.Distance(far) < -slack) return Side::kOutside;
    // Negated so that a NaN distance also leaves the cell to the tests of its objects.
    if (!(p.Distance(near) > slack)) inside = false;
  }
  // An infinite draw distance would make the slack infinite as well and their difference NaN, so
  // +∞ skips this block and the planes alone decide.
  if (std::isfinite(volume.drawDistance)) {
    const Vector3 q = volume.position;
    // Clamping the viewpoint to the box gives the box's closest point, which is the viewpoint
    // itself when it lies inside.
    const Vector3 nearest = Vector3::Min(Vector3::Max(q, cell.min), cell.max);
    const float slack = Slack(cell.min, cell.max, volume.drawDistance);
    if (Vector3::Distance(nearest, q) > volume.drawDistance + slack) return Side::kOutside;
    const Vector3 farthest{
        std::fabs(cell.min.x - q.x) > std::fabs(cell.max.x - q.x) ? cell.min.x : cell.max.x,
        std::fabs(cell.min.y - q.y) > std::fabs(cell.max.y - q.y) ? cell.min.y : cell.max.y,
        std::fabs(cell.min.z - q.z) > std::fabs(cell.max.z - q.z) ? cell.min.z : cell.max.z};
    if (!(Vector3::Distance(farthest, q) < volume.drawDistance - slack)) inside = false;
  } else if (!(volume.drawDistance > 0.0F)) {
    return Side::kAcross;  // NaN or −∞: each object's own test answers
  }
  return inside ? Side::kInside : Side::kAcross;
}

void CullingGrid::Query(const CullVolume& volume, std::vector<int>& out) const {
  for (const Cell& cell : cells_) {
    const Side side = Classify(volume, cell);
    if (side == Side::kOutside) continue;
    const std::uint32_t end = cell.first + cell.count;
    if (side == Side::kInside) {
      for (std::uint32_t j = cell.first; j < end; ++j)
        out.push_back(static_cast<int>(order_[j]));
      continue;
    }
    for (std::uint32_t j = cell.first; j < end; ++j) {
      const std::uint32_t i = order_[j];
      if (volume.Sees(centres_[i], radii_[i])) out.push_back(static_cast<int>(i));
    }
  }
  // An infinite radius round a finite centre can pass here, while a NaN centre or radius fails the
  // plane test.
  for (const std::uint32_t i : invalid_) {
    if (volume.Sees(centres_[i], radii_[i])) out.push_back(static_cast<int>(i));
  }
}

}  // namespace engine
