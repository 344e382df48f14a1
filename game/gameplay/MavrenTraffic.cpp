/*
 * Answers position and next-step queries on the GPS's own node list, which is used in place and
 * not copied, so gps must be set before a call.
 */
#include "game/gameplay/MavrenTraffic.h"

#include <stdexcept>
#include <string>

#include "engine/core/Random.h"
#include "game/navigation/GPS.h"

namespace game {

std::vector<Ponto>& MavrenTraffic::points() const {
  return gps->pontos;
}

engine::Vector3 MavrenTraffic::GetCurrent(int current) const {
  return points().at(static_cast<std::size_t>(current)).posicao;
}

int MavrenTraffic::GetNext(int current, int last) const {
  std::vector<Ponto>& nodes = points();
  const Ponto& here = nodes.at(static_cast<std::size_t>(current));
  // A last outside the graph, such as -1 at the start of a walk, means there is no node to avoid.
  const Ponto* cameFrom = last >= 0 && static_cast<std::size_t>(last) < nodes.size()
                              ? &nodes[static_cast<std::size_t>(last)]
                              : nullptr;
  const Ponto& skipped = nodes.at(kSkippedNode);
  int remaining = 0;
  for (const Ponto* next : here.Destinos) {
    // Nodes are compared by address, so Destinos must point into the same vector that points()
    // returns.
    if (next != cameFrom && next != &skipped) ++remaining;
  }
  if (remaining == 0) return 0;
  return engine::Random::Range(0, remaining);
}

}  // namespace game
