#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Guarded.h"
#include "engine/core/Ref.h"

namespace engine {

// Identifies one listener of an Event so it can be removed again.
using ListenerId = std::uint64_t;

// Ordered listeners called on Invoke. Adding or removing during Invoke affects the next
// Invoke only. A listener that throws is logged; the others still run.
//
// A listener belongs to an owner, so a component's `[this]` capture can never outlive it; one
// that lives for the event's whole life is a choice spelt out at the call.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // A listener that lives only as long as `owner` (usually the component adding it, capturing
  // `this`): once the owner is destroyed it is skipped, and dropped on a later add.
  ListenerId AddListener(const Object& owner, Listener listener) {
    return Add(Ref<const Object>(owner), true, std::move(listener));
  }
  // A listener tied to no object, called for as long as the event lives: for scene wiring
  // that captures only `Ref`s, values or objects that outlive the event. Never for a capture of
  // a component's `this`.
  ListenerId AddUnownedListener(Listener listener) {
    return Add(Ref<const Object>(), false, std::move(listener));
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(Args... args) const {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      // An earlier listener may have destroyed this one's owner.
      if (e.bound && !e.owner) continue;
      Guarded(std::string_view(), [&] { e.fn(args...); });
    }
  }

 private:
  struct Entry {
    ListenerId id = 0;
    Listener fn;
    Ref<const Object> owner;
    bool bound = false;
  };
  ListenerId Add(Ref<const Object> owner, bool bound, Listener listener) {
    std::erase_if(listeners_, [](const Entry& e) { return e.bound && !e.owner; });
    const ListenerId id = ++nextId_;
    listeners_.push_back({id, std::move(listener), owner, bound});
    return id;
  }
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 0;
};

}  // namespace engine
