/*
 * Both methods scan the list from the front and compare ids exactly; Offer appends only when its
 * scan finds no entry.
 */
#include "game/data/EventBests.h"

#include <algorithm>

namespace game {

const EventBest* EventBests::Find(std::string_view id) const {
  const auto it = std::find_if(bests.begin(), bests.end(),
                               [id](const EventBest& best) { return best.id == id; });
  // Points into `bests`, so an Offer that appends can leave it dangling.
  return it != bests.end() ? &*it : nullptr;
}

bool EventBests::Offer(std::string_view id, float result, int medal, bool higherIsBetter) {
  auto it = std::find_if(bests.begin(), bests.end(),
                         [id](const EventBest& best) { return best.id == id; });
  if (it == bests.end()) {
    bests.push_back(EventBest{std::string(id), result, medal});
    return true;
  }
  // Strict comparison: a tie, say 60.0 against 60.0, keeps the old result and medal.
  const bool better = higherIsBetter ? result > it->result : result < it->result;
  if (!better) return false;
  it->result = result;
  it->medal = medal;
  return true;
}

}  // namespace game
