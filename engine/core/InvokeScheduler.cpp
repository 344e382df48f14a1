/*
 * Runs delayed and repeating callbacks once the time passed to RunDue reaches their due time. Add
 * and AddTimer both go through Push, which queues the entry and, if it has an owner, lists it in
 * byOwner_ for cancelling and lookup. Cancelling only flags an entry and unlists it; the sweep at
 * the end of RunDue frees it, so the raw pointers in byOwner_ never outlive their entries.
 */
#include "engine/core/InvokeScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Guarded.h"

namespace engine {

InvokeScheduler::InvokeScheduler() = default;
InvokeScheduler::~InvokeScheduler() = default;

void InvokeScheduler::Push(std::unique_ptr<Entry> entry) {
  if (entry->owner != nullptr) {
    entry->owner->everInvoked_ = true;
    byOwner_[entry->owner].push_back(entry.get());
  }
  (running_ ? added_ : entries_).push_back(std::move(entry));
}

void InvokeScheduler::Add(Component& owner, std::string name, std::function<void()> fn, double due,
                          double repeatSeconds) {
  Push(std::make_unique<Entry>(
      Entry{&owner, std::move(name), std::move(fn), due, repeatSeconds, false}));
}

void InvokeScheduler::AddTimer(std::function<void()> fn, double due) {
  // With no owner the timer stays out of byOwner_, so neither Cancel can reach it; the negative
  // repeat makes it run once.
  Push(std::make_unique<Entry>(Entry{nullptr, std::string(), std::move(fn), due, -1.0, false}));
}

void InvokeScheduler::Retire(Entry& entry) {
  if (entry.cancelled) return;
  entry.cancelled = true;
  if (entry.owner == nullptr) return;
  const auto it = byOwner_.find(entry.owner);
  if (it == byOwner_.end()) return;
  std::erase(it->second, &entry);
  if (it->second.empty()) byOwner_.erase(it);
}

void InvokeScheduler::Cancel(const Component& owner) {
  const auto it = byOwner_.find(&owner);
  if (it == byOwner_.end()) return;
  // Flags are set directly because Retire would erase from the list being walked.
  for (Entry* e : it->second)
    e->cancelled = true;
  byOwner_.erase(it);
}

void InvokeScheduler::Cancel(const Component& owner, std::string_view name) {
  const auto it = byOwner_.find(&owner);
  if (it == byOwner_.end()) return;
  const std::vector<Entry*> calls = it->second;  // Retire edits the index
  for (Entry* e : calls) {
    if (e->name == name) Retire(*e);
  }
}

bool InvokeScheduler::IsInvoking(const Component& owner) const {
  return byOwner_.contains(&owner);
}

bool InvokeScheduler::IsInvoking(const Component& owner, std::string_view name) const {
  const auto it = byOwner_.find(&owner);
  return it != byOwner_.end() && std::any_of(it->second.begin(), it->second.end(),
                                             [name](const Entry* e) { return e->name == name; });
}

void InvokeScheduler::RunDue(double now) {
  running_ = true;
  // Index loop: callbacks may append to added_, never to entries_, and an entry is freed only
  // after the walk, so the one running stays valid even if its call cancels it.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    // With due 1, repeat 1 and now 3.5, the call runs for 1, 2 and 3 and is left due at 4.
    while (!e.cancelled && e.due <= now) {
      const bool repeating = e.repeat > 0.0;
      if (repeating) {
        e.due += e.repeat;
      } else {
        // Retired before it runs, so IsInvoking no longer counts it inside its own callback, and a
        // throw cannot make it run again.
        Retire(e);
      }
      Guarded([&e] { return e.owner != nullptr ? e.owner->name() : std::string(); }, e.fn);
      if (!repeating) break;
    }
  }
  running_ = false;
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->cancelled; });
  // Calls added during the walk wait for the next RunDue, even if already due.
  for (auto& e : added_) {
    if (!e->cancelled) entries_.push_back(std::move(e));
  }
  added_.clear();
}

}  // namespace engine
