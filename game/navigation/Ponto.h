#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/Vector3.h"

namespace game {

// A search node of the GPS, built from one `Point`. The costs are the route search's own state
// and are valid for the last search only.
class Ponto {
 public:
  Ponto* origem = nullptr;       // predecessor on the last search's best path; null at the start
  std::vector<Ponto*> Destinos;  // outgoing links, in the order of the point's neighbours
  engine::Vector3 posicao;       // world position
  std::int32_t peso = 0;         // weight: extra cost of expanding this node, not passed on
  std::int32_t gCost = 0;        // accumulated cost from the start node
  std::int32_t hCost = 0;        // estimated cost to the destination
  int indice = -1;               // index in GPS::pontos (-1 for a node outside the graph)

  // gCost + hCost + peso, added as 32-bit integers that wrap like the stored costs do.
  std::int32_t fCost() const;

 private:
  friend class GPS;
  friend class RouteOpenSet;
  // Bookkeeping of the search in progress, so membership is a flag rather than a list scan.
  std::uint32_t busca = 0;  // the search that last reset this node (costs older are stale)
  std::uint32_t ordem = 0;  // order in which the node first joined the open set
  bool aberto = false;      // in the open set of the current search
  bool fechado = false;     // settled by the current search
};

}  // namespace game
