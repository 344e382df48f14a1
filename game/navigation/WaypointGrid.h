#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/Vector3.h"

namespace game {

class Ponto;

// A uniform grid over the waypoints' x and z, for the GPS's nearest-node query. It answers
// exactly what a scan of every node in index order answers: the smallest squared 3D distance
// (computed the same way), the lowest index on ties, nothing when no node is closer than the
// largest float. Nodes with a non-finite position can never be nearest and are left out.
class WaypointGrid {
 public:
  void Build(const std::vector<Ponto>& nodes);
  void Clear();
  // The nearest node's index, or -1 when no node is closer than the largest float.
  int Nearest(engine::Vector3 position) const;

 private:
  int LinearNearest(engine::Vector3 position) const;
  // Looks at the nodes of cell (cx, cz), keeping the best so far.
  void VisitCell(int cx, int cz, engine::Vector3 position, float& best, int& bestIndex) const;

  const std::vector<Ponto>* nodes_ = nullptr;
  double minX_ = 0.0;
  double minZ_ = 0.0;
  double cellSize_ = 1.0;
  int cellsX_ = 0;
  int cellsZ_ = 0;
  std::vector<std::uint32_t> cellStart_;  // CSR offsets into cellNodes_, cellsX_*cellsZ_ + 1
  std::vector<int> cellNodes_;            // node indexes, ascending within a cell
};

}  // namespace game
