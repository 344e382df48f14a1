#include "game/navigation/RouteOpenSet.h"

#include <algorithm>

#include "game/navigation/Ponto.h"

namespace game {

bool RouteOpenSet::After(const Entry& a, const Entry& b) {
  if (a.fCost != b.fCost) return a.fCost > b.fCost;
  return a.ordem > b.ordem;
}

void RouteOpenSet::Clear() {
  heap_.clear();
  arrivals_ = 0;
}

void RouteOpenSet::Push(Ponto& node) {
  if (!node.aberto) {
    node.aberto = true;
    node.ordem = arrivals_++;
  }
  heap_.push_back(Entry{node.fCost(), node.ordem, &node});
  std::push_heap(heap_.begin(), heap_.end(), After);
}

void RouteOpenSet::DropStale() {
  // An entry is current while its node waits with the cost it was pushed with: a node's cost
  // only changes to a different value, so an older entry never matches again.
  while (!heap_.empty()) {
    const Entry& top = heap_.front();
    if (top.node->aberto && top.node->fCost() == top.fCost) return;
    std::pop_heap(heap_.begin(), heap_.end(), After);
    heap_.pop_back();
  }
}

bool RouteOpenSet::Empty() {
  DropStale();
  return heap_.empty();
}

Ponto& RouteOpenSet::Pop() {
  DropStale();
  Ponto& node = *heap_.front().node;
  std::pop_heap(heap_.begin(), heap_.end(), After);
  heap_.pop_back();
  node.aberto = false;
  return node;
}

}  // namespace game
