/*
 * Finds the nearest waypoint by sorting nodes into square x/z cells and searching outward from the
 * query's cell in square rings. Build measures the cloud, picks a cell size and packs node indexes
 * cell by cell; Nearest then stops as soon as no unvisited cell can hold a closer node. The grid
 * keeps a pointer to the caller's vector, so that vector must outlive it, and Build must run again
 * after nodes move or the vector changes.
 */
#include "game/navigation/WaypointGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/navigation/Ponto.h"

namespace game {
namespace {

constexpr int kMaxCellsPerSide = 4000;
constexpr float kLargestFloat = std::numeric_limits<float>::max();

bool Finite(engine::Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float SquaredDistance(engine::Vector3 a, engine::Vector3 b) {
  return (a - b).sqrMagnitude();
}

}  // namespace

void WaypointGrid::Clear() {
  nodes_ = nullptr;
  cellsX_ = 0;
  cellsZ_ = 0;
  cellStart_.clear();
  cellNodes_.clear();
}

void WaypointGrid::Build(const std::vector<Ponto>& nodes) {
  Clear();
  nodes_ = &nodes;
  double minX = std::numeric_limits<double>::infinity();
  // Inverted infinite bounds let the first finite node set all four.
  double minZ = minX;
  double maxX = -minX;
  double maxZ = -minX;
  std::size_t placed = 0;
  for (const Ponto& node : nodes) {
    if (!Finite(node.posicao)) continue;
    minX = std::min(minX, static_cast<double>(node.posicao.x));
    maxX = std::max(maxX, static_cast<double>(node.posicao.x));
    minZ = std::min(minZ, static_cast<double>(node.posicao.z));
    maxZ = std::max(maxZ, static_cast<double>(node.posicao.z));
    ++placed;
  }
  // cellsX_ stays 0 here, which Nearest takes as an empty grid.
  if (placed == 0) return;
  // About two nodes a cell, whatever the shape of the cloud.
  const double width = maxX - minX;
  const double depth = maxZ - minZ;
  const double cells = std::max(1.0, static_cast<double>(placed) / 2.0);
  double size = 0.0;
  if (width > 0.0 && depth > 0.0) {
    // For example, 200 nodes over 100 by 400 give 100 target cells and a size of sqrt(40000 / 100)
    // = 20, so 6 by 21 cells once the far edges are included.
    size = std::sqrt(width * depth / cells);
  } else {
    // Nodes on a straight line along x or z have no area, so the length is divided instead.
    size = std::max(width, depth) / cells;
  }
  // Dividing by one less than the limit leaves room for the + 1 below, so a very long cloud gets
  // larger cells rather than too many.
  size = std::max({size, width / (kMaxCellsPerSide - 1), depth / (kMaxCellsPerSide - 1)});
  // Nodes that all share one x and z give size 0, which would divide by zero.
  if (!(size > 0.0) || !std::isfinite(size)) size = 1.0;
  minX_ = minX;
  minZ_ = minZ;
  cellSize_ = size;
  cellsX_ = std::min(kMaxCellsPerSide, static_cast<int>(width / size) + 1);
  cellsZ_ = std::min(kMaxCellsPerSide, static_cast<int>(depth / size) + 1);

  const auto cellOf = [this](const Ponto& node) {
    const auto cx = static_cast<int>(
        std::clamp(std::floor((node.posicao.x - minX_) / cellSize_), 0.0, cellsX_ - 1.0));
    const auto cz = static_cast<int>(
        std::clamp(std::floor((node.posicao.z - minZ_) / cellSize_), 0.0, cellsZ_ - 1.0));
    return static_cast<std::size_t>(cz) * static_cast<std::size_t>(cellsX_) +
           static_cast<std::size_t>(cx);
  };
  const std::size_t cellCount = static_cast<std::size_t>(cellsX_) * cellsZ_;
  cellStart_.assign(cellCount + 1, 0);
  for (const Ponto& node : nodes) {
    // Counts go one slot to the right so that the running sum leaves each cell's start in its own
    // slot: counts 2, 0, 3 become 0, 2, 2, 5.
    if (Finite(node.posicao)) ++cellStart_[cellOf(node) + 1];
  }
  for (std::size_t c = 0; c < cellCount; ++c)
    cellStart_[c + 1] += cellStart_[c];
  cellNodes_.assign(placed, 0);
  // A moving copy of the starts; filling in node order keeps the indexes ascending within a cell.
  std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (Finite(nodes[i].posicao)) cellNodes_[fill[cellOf(nodes[i])]++] = static_cast<int>(i);
  }
}

int WaypointGrid::LinearNearest(engine::Vector3 position) const {
  float best = kLargestFloat;
  int bestIndex = -1;
  for (std::size_t i = 0; i < nodes_->size(); ++i) {
    const float d = SquaredDistance((*nodes_)[i].posicao, position);
    // Strict comparison keeps the lowest index on ties and rejects NaN and infinite distances.
    if (d < best) {
      best = d;
      bestIndex = static_cast<int>(i);
    }
  }
  return bestIndex;
}

void WaypointGrid::VisitCell(int cx, int cz, engine::Vector3 position, float& best,
                             int& bestIndex) const {
  const std::size_t cell = static_cast<std::size_t>(cz) * cellsX_ + cx;
  for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
    const int index = cellNodes_[k];
    const float d = SquaredDistance((*nodes_)[static_cast<std::size_t>(index)].posicao, position);
    // Cells are not visited in index order, so equal distances compare indexes.
    if (d < best || (d == best && bestIndex >= 0 && index < bestIndex)) {
      best = d;
      bestIndex = index;
    }
  }
}

int WaypointGrid::Nearest(engine::Vector3 position) const {
  if (nodes_ == nullptr) return -1;
  if (!Finite(position)) return LinearNearest(position);
  if (cellsX_ == 0) return -1;
  const double px = position.x;
  const double pz = position.z;
  // A query outside the grid starts from the closest edge cell.
  const auto qx =
      static_cast<int>(std::clamp(std::floor((px - minX_) / cellSize_), 0.0, cellsX_ - 1.0));
  const auto qz =
      static_cast<int>(std::clamp(std::floor((pz - minZ_) / cellSize_), 0.0, cellsZ_ - 1.0));
  // Slack for the rounding of cell edges and of the float distances, so a node the rings have
  // not reached yet can never tie with or beat the best found.
  const double slack =
      1e-6 * cellSize_ + 1e-9 * (std::abs(px) + std::abs(pz) + std::abs(minX_) + std::abs(minZ_));
  float best = kLargestFloat;
  int bestIndex = -1;
  const int maxRing = std::max(cellsX_, cellsZ_);
  for (int r = 0; r <= maxRing; ++r) {
    const int x0 = qx - r;
    const int x1 = qx + r;
    const int z0 = qz - r;
    const int z1 = qz + r;
    for (int cz = std::max(z0, 0); cz <= std::min(z1, cellsZ_ - 1); ++cz) {
      // The first and last rows of a ring are walked in full, the rows between only at their two
      // ends, so no cell is visited twice.
      if (cz == z0 || cz == z1) {
        for (int cx = std::max(x0, 0); cx <= std::min(x1, cellsX_ - 1); ++cx)
          VisitCell(cx, cz, position, best, bestIndex);
      } else {
        if (x0 >= 0) VisitCell(x0, cz, position, best, bestIndex);
        if (x1 < cellsX_ && x1 != x0) VisitCell(x1, cz, position, best, bestIndex);
      }
    }
    // Nearest any cell outside this square can be.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    double bound = kNone;
    // Only sides with cells still beyond them count. With minX_ 0, size 20 and px 50, ring 0
    // leaves 10 on either side and ring 1 leaves 30.
    if (x0 > 0) bound = std::min(bound, px - (minX_ + x0 * cellSize_));
    if (x1 < cellsX_ - 1) bound = std::min(bound, minX_ + (x1 + 1) * cellSize_ - px);
    if (z0 > 0) bound = std::min(bound, pz - (minZ_ + z0 * cellSize_));
    if (z1 < cellsZ_ - 1) bound = std::min(bound, minZ_ + (z1 + 1) * cellSize_ - pz);
    if (bound == kNone) break;
    const double reach = std::max(0.0, bound - slack);
    // The bound ignores y, which can only add distance. A best of 500 survives ring 0 (100) but
    // ends the search after ring 1 (900).
    if (bestIndex >= 0 && reach * reach * (1.0 - 1e-5) > static_cast<double>(best)) break;
  }
  return bestIndex;
}

}  // namespace game
