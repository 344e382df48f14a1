#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/math/Vector3.h"

namespace engine {

// A plane a·x + b·y + c·z + d = 0, its normal pointing to the inside.
struct CullPlane {
  float a = 0.0F;
  float b = 0.0F;
  float c = 0.0F;
  float d = 0.0F;
  float Distance(Vector3 p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// What a camera (or the sun's shadow map) sees: six planes and a draw distance from `position`.
struct CullVolume {
  std::array<CullPlane, 6> planes{};
  Vector3 position;
  float drawDistance = std::numeric_limits<float>::infinity();

  // The planes of a view-projection matrix given as 16 floats, column-major (GL order).
  static std::array<CullPlane, 6> PlanesOf(const float* columnMajor);
  // The one test every culled object takes: a sphere that reaches inside every plane and
  // starts within the draw distance.
  bool Sees(Vector3 centre, float radius) const;
};

// The bounding spheres of objects that do not move, filed in a uniform grid over x and z, so a
// query costs what the volume sees plus one box test per occupied cell, however many objects
// lie outside it. A cell wholly inside the volume gives all its objects untested, one wholly
// outside none; only cells across its edge test their objects one by one, with the very test
// of CullVolume::Sees, so a query returns exactly the objects that test accepts.
class CullingGrid {
 public:
  // Files the spheres (index = position in the arrays). `cellSize` 0 picks one from the extent.
  void Build(const std::vector<Vector3>& centres, const std::vector<float>& radii,
             float cellSize = 0.0F);
  void Clear();
  int size() const { return static_cast<int>(radii_.size()); }
  int cellCount() const { return static_cast<int>(cells_.size()); }

  // Appends the index of every sphere `volume` sees, each once, to `out` (not sorted).
  void Query(const CullVolume& volume, std::vector<int>& out) const;

 private:
  struct Cell {
    Vector3 min;  // box round every sphere of the cell
    Vector3 max;
    std::uint32_t first = 0;  // its objects: order_[first .. first + count)
    std::uint32_t count = 0;
  };
  enum class Side { kOutside, kInside, kAcross };
  static Side Classify(const CullVolume& volume, const Cell& cell);

  std::vector<Vector3> centres_;
  std::vector<float> radii_;
  std::vector<Cell> cells_;             // occupied cells only
  std::vector<std::uint32_t> order_;    // object indexes, cell by cell
  std::vector<std::uint32_t> invalid_;  // non-finite spheres: tested one by one every query
};

}  // namespace engine
