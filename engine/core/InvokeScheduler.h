#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

// Delayed and repeating calls by name, in scaled time, tied to the component that made them.
// Calls are indexed by owner, so cancelling a component's calls (every destroy does) costs
// only its own calls, however many others are scheduled.
class InvokeScheduler {
 public:
  InvokeScheduler();
  ~InvokeScheduler();
  InvokeScheduler(const InvokeScheduler&) = delete;
  InvokeScheduler& operator=(const InvokeScheduler&) = delete;

  void Add(Component& owner, std::string name, std::function<void()> fn, double due,
           double repeatSeconds);
  void Cancel(const Component& owner);
  void Cancel(const Component& owner, std::string_view name);
  bool IsInvoking(const Component& owner) const;
  bool IsInvoking(const Component& owner, std::string_view name) const;
  // Runs every call due at `now`. A repeating call runs once per period that has elapsed, its
  // next time counted from the previous due time so it never drifts.
  void RunDue(double now);
  // Timed destroys share the queue; they have no owner.
  void AddTimer(std::function<void()> fn, double due);
  // Scheduled calls, cancelled ones not yet swept included (benchmarks, tests).
  int EntryCount() const { return static_cast<int>(entries_.size() + added_.size()); }

 private:
  struct Entry {
    const Component* owner = nullptr;  // identity only; cancelled before the owner dies
    std::string name;
    std::function<void()> fn;
    double due = 0.0;
    double repeat = -1.0;
    bool cancelled = false;
  };
  void Push(std::unique_ptr<Entry> entry);
  // Marks the call cancelled and takes it out of its owner's index.
  void Retire(Entry& entry);

  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Entry>> added_;  // made while RunDue walks entries_
  // Live (not cancelled) calls of each owner.
  std::unordered_map<const Component*, std::vector<Entry*>> byOwner_;
  bool running_ = false;
};

}  // namespace engine
