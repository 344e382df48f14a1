#include "engine/core/InvokeScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"

namespace engine {

void InvokeScheduler::Add(Component& owner, std::string name, std::function<void()> fn, double due,
                          double repeatSeconds) {
  Entry e{&owner, std::move(name), std::move(fn), due, repeatSeconds, false};
  (running_ ? added_ : entries_).push_back(std::move(e));
}

void InvokeScheduler::AddTimer(std::function<void()> fn, double due) {
  Entry e{nullptr, std::string(), std::move(fn), due, -1.0, false};
  (running_ ? added_ : entries_).push_back(std::move(e));
}

void InvokeScheduler::Cancel(const Component& owner) {
  ForEach([&](Entry& e) {
    if (e.owner == &owner) e.cancelled = true;
    return false;
  });
}

void InvokeScheduler::Cancel(const Component& owner, std::string_view name) {
  ForEach([&](Entry& e) {
    if (e.owner == &owner && e.name == name) e.cancelled = true;
    return false;
  });
}

bool InvokeScheduler::IsInvoking(const Component& owner) const {
  return ForEach([&](const Entry& e) { return e.owner == &owner && !e.cancelled; });
}

bool InvokeScheduler::IsInvoking(const Component& owner, std::string_view name) const {
  return ForEach(
      [&](const Entry& e) { return e.owner == &owner && e.name == name && !e.cancelled; });
}

void InvokeScheduler::RunDue(double now) {
  running_ = true;
  // Index loop: callbacks may append to added_, never to entries_, so indices stay valid.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    while (!entries_[i].cancelled && entries_[i].due <= now) {
      const bool repeating = entries_[i].repeat > 0.0;
      if (repeating) {
        entries_[i].due += entries_[i].repeat;
      } else {
        entries_[i].cancelled = true;
      }
      // Copy: the callback may cancel or add calls.
      const std::function<void()> fn = entries_[i].fn;
      try {
        fn();
      } catch (const std::exception& ex) {
        Engine::ReportException(ex);
      } catch (...) {
        Log::Error("Unknown exception in a delayed call");
      }
      if (!repeating) break;
    }
  }
  running_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
  for (Entry& e : added_) {
    if (!e.cancelled) entries_.push_back(std::move(e));
  }
  added_.clear();
}

}  // namespace engine
