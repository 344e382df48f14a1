#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

// Identifies one listener of an Event so it can be removed again.
using ListenerId = std::uint64_t;

// Ordered listeners called on Invoke. Adding or removing during Invoke affects the next
// Invoke only. A listener that throws is logged; the others still run.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId AddListener(Listener listener) {
    const ListenerId id = ++nextId_;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(Args... args) const {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      try {
        e.fn(args...);
      } catch (const std::exception& ex) {
        Log::Exception(ex);
      }
    }
  }

 private:
  struct Entry {
    ListenerId id = 0;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 0;
};

}  // namespace engine
