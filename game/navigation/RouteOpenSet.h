#pragma once

#include <cstdint>
#include <vector>

namespace game {

class Ponto;

// The open set of the route search: the node with the lowest fCost comes out first, and among
// equal fCosts the one that joined the set first, which is the order a front-to-back scan of an
// append-only list picks. A node whose cost drops while it waits keeps its place in that order.
// Entries are lazy: a cost change pushes a new entry and stale ones are skipped on the way out.
class RouteOpenSet {
 public:
  void Clear();
  bool Empty();
  // Adds `node` the first time (taking the next arrival order); later calls re-key it with its
  // current fCost.
  void Push(Ponto& node);
  // Removes and returns the best node; the set must not be empty.
  Ponto& Pop();

 private:
  struct Entry {
    std::int32_t fCost = 0;
    std::uint32_t ordem = 0;
    Ponto* node = nullptr;
  };
  static bool After(const Entry& a, const Entry& b);
  void DropStale();

  std::vector<Entry> heap_;
  std::uint32_t arrivals_ = 0;  // nodes that joined since the last Clear
};

}  // namespace game
