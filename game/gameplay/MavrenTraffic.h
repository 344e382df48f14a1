#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace game {

class GPS;
class Ponto;

// Lets traffic logic walk the GPS's waypoint graph node by node.
class MavrenTraffic : public engine::Component {
 public:
  engine::Ref<GPS> gps;  // whose graph is walked

  // Node 122 is never offered as a way on.
  static constexpr int kSkippedNode = 122;

  // The GPS's search nodes.
  std::vector<Ponto>& points() const;
  // A random way on from node `current`, not back to `last` and never to node 122: an index
  // into the remaining neighbours of `current` (0 when none remain). Throws std::out_of_range
  // for a node outside the graph, and when the graph is too small to hold node 122.
  int GetNext(int current, int last) const;
  // The position of node `current`; throws std::out_of_range outside the graph.
  engine::Vector3 GetCurrent(int current) const;
};

}  // namespace game
