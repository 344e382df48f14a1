/*
 * Keeps one process-wide focus flag and a table of listeners, both guarded by the same mutex.
 * Report stores a change and passes it to the listeners on its own thread.
 */
#include "services/AppFocus.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace services {

namespace {

struct FocusState {
  std::mutex mutex;
  bool focused = true;
  std::map<int, AppFocus::Listener> listeners;
  int nextId = 1;
};

FocusState& State() {
  // Never destroyed: run-wide ad wrappers unsubscribe from static destructors at exit.
  static auto* state = new FocusState();  // NOLINT(cppcoreguidelines-owning-memory)
  return *state;
}

}  // namespace

void AppFocus::Report(bool focused) {
  std::vector<Listener> listeners;
  {
    FocusState& s = State();
    const std::lock_guard lock(s.mutex);
    // The flag starts as true, so a first report of true notifies nobody.
    if (s.focused == focused) return;
    s.focused = focused;
    for (const auto& [id, listener] : s.listeners)
      listeners.push_back(listener);
  }
  // The copies are called with the mutex released, so a listener may subscribe or unsubscribe here
  // without deadlock. One removed during this loop is still called.
  for (const Listener& listener : listeners)
    listener(focused);
}

bool AppFocus::focused() {
  FocusState& s = State();
  const std::lock_guard lock(s.mutex);
  return s.focused;
}

int AppFocus::Subscribe(Listener listener) {
  FocusState& s = State();
  const std::lock_guard lock(s.mutex);
  const int id = s.nextId++;
  s.listeners[id] = std::move(listener);
  return id;
}

void AppFocus::Unsubscribe(int id) {
  FocusState& s = State();
  const std::lock_guard lock(s.mutex);
  s.listeners.erase(id);
}

void AppFocus::ResetForTests() {
  FocusState& s = State();
  const std::lock_guard lock(s.mutex);
  // The id counter keeps running, so an id from before the reset cannot remove a later listener.
  s.focused = true;
  s.listeners.clear();
}

}  // namespace services
