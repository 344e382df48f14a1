#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/math/Vector3.h"

namespace tools {

// A waypoint graph file that cannot be used (not JSON, wrong shape, a link outside the array).
class GraphError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The waypoint graph of the route tool in flat arrays: positions, weights and every node's
// links one after the other (node i's links are links[firstLink[i] .. firstLink[i + 1])). It is
// read straight from the JSON text without a document tree, and searched exactly as the GPS
// searches its nodes (same costs, same tie breaks, same route), so a million waypoints load in
// a fraction of the memory and time the game's own nodes would need.
class FlatGraph {
 public:
  // Reads {"points": [{"position": [x, y, z], "weight": w, "neighbours": [i, ...]}, ...]}
  // ("weight" and "neighbours" may be left out; other keys are ignored). Throws GraphError
  // with the reason: a syntax error anywhere comes first, then the first shape error.
  static FlatGraph Read(std::istream& in);
  static FlatGraph Read(const std::string& text);

  int size() const { return static_cast<int>(positions_.size()); }
  engine::Vector3 position(int node) const { return positions_[static_cast<std::size_t>(node)]; }

  // The node with the smallest squared distance to `position` (the lowest index on ties), or
  // -1 when there is none.
  int Nearest(engine::Vector3 position) const;
  // The GPS's route from `start` to `destination`, start first: the nodes of the best path it
  // settles, or empty when the destination cannot be reached.
  std::vector<int> Route(int start, int destination);

 private:
  friend class GraphReader;
  struct Open {
    std::int32_t fCost = 0;
    std::uint32_t order = 0;
    std::int32_t node = 0;
  };
  static bool After(const Open& a, const Open& b);
  // Sizes the per-node search state (done once the graph is read, outside any search).
  void PrepareSearch();
  std::int32_t Cost(int from, int to) const;
  std::int32_t FCost(int node) const;
  void Touch(int node);

  std::vector<engine::Vector3> positions_;
  std::vector<std::int32_t> weights_;
  std::vector<std::uint32_t> firstLink_{0};
  std::vector<std::int32_t> links_;

  // Search state, per node, valid where stamp_ equals the search in progress.
  std::vector<std::uint32_t> stamp_;
  std::vector<std::int32_t> gCost_;
  std::vector<std::int32_t> hCost_;
  std::vector<std::int32_t> from_;
  std::vector<std::uint32_t> order_;
  std::vector<std::uint8_t> flags_;  // kOpen | kClosed
  std::vector<Open> heap_;
  std::uint32_t search_ = 0;
};

}  // namespace tools
